#include "Library.h"

#include "data/TDataModule_Library.h"
#include "errors/TF_Erro.h"
#include "lookup/TF_PesquisaGlobal.h"
#include "lookup/TF_PesquisaGlobal2.h"
#include "lookup/TF_PesquisaGlobal5.h"
#include "lookup/TF_PesquisaGlobal5Report.h"
#include "reports/reversal/TF_REstornoConsumoProprio.h"
#include "session/SessionContext.h"
#include "session/ShortDateFormat.h"

#include "db/Database.h"
#include "db/Field.h"
#include "i18n/LangDispatcher.h"
#include "ui/Application.h"
#include "ui/MessageService.h"
#include "ui/Services.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QPointer>
#include <QStringList>

#include <stdexcept>
#include <utility>

namespace estornos {

namespace {

// Plain pointers: nothing is constructed when the library loads.
nemra::ui::Application *g_application = nullptr;
LocalClock g_localClock = nullptr;

nemra::ui::Application &app()
{
    if (!g_application)
        throw std::runtime_error("estornos: the module has not started");
    return *g_application;
}

TDataModule_Library &dataModule()
{
    if (!DataModule_Library)
        throw std::runtime_error("estornos: the data module does not exist");
    return *DataModule_Library;
}

// The host's QApplication may go before the library is unloaded: the module's windows go
// with it, while Qt still stands.
void beforeQApplicationGoes()
{
    unload();
}

QStringList linesOf(const QString &text)
{
    QStringList lines = text.split(QStringLiteral("\r\n"));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

} // namespace

nemra::ui::Application *application()
{
    return g_application;
}

void startUp()
{
    if (g_application)
        return;
    g_application = new nemra::ui::Application();
    g_application->setTitle(QStringLiteral("Relatório de Estornos"));
    qAddPostRoutine(beforeQApplicationGoes);

    nemra::ui::Application &a = *g_application;
    a.createForm(F_PesquisaGlobal);
    a.createForm(F_PesquisaGlobal2);
    a.createForm(F_PesquisaGlobal5);
    a.createForm(F_PesquisaGlobal5Report);
    a.createForm(F_Erro);
    a.createForm(DataModule_Library);

    SetShortDateFormat(QStringLiteral("dd/mm/yyyy"));
}

void dbSync(nemra::db::Handle handle)
{
    nemra::ui::Application &a = app();
    a.hiddenWindow();

    // Guarded by F_Erro: once it is destroyed (LibExit) the hook is forgotten and errors get
    // the default error box, never a destroyed window.
    if (F_Erro)
        a.setOnException([](QObject *sender, const std::exception &error) { F_Erro->Translate(sender, error); },
                         F_Erro);
    else
        a.setOnException({});

    nemra::db::Database &db = *dataModule().Database1;
    db.close();
    db.attach(handle);
    const QString handedOver = LerParametrosSessao();
    // The parameter list can change only while the connection is closed.
    db.detach();
    db.setParams(linesOf(handedOver));
    db.attach(handle);

    bool isNumber = false;
    int language = db.paramValue(QStringLiteral("LANGUAGE")).trimmed().toInt(&isNumber);
    if (!isNumber)
        language = 1;
    dataModule().siLangDispatcher_Main->setActiveLanguage(language);
}

bool clocksDiffer(double server, double local)
{
    return server - kClockTolerance > local || server + kClockTolerance < local;
}

void setLocalClock(LocalClock clock)
{
    g_localClock = clock;
}

double localNow()
{
    if (g_localClock)
        return g_localClock();
    return nemra::db::Field::toDays(QDateTime::currentDateTime());
}

void exFREstornoConsumoProprio(bool modal)
{
    nemra::ui::Application &a = app();
    TF_REstornoConsumoProprio *form = a.createForm(F_REstornoConsumoProprio);
    // Both clocks are read whatever the mode; an error here leaves the window hidden until
    // the unload.
    const double server = DataHoraServidor();
    const double local = localNow();

    if (!modal) {
        form->show();
        return;
    }

    QPointer<TF_REstornoConsumoProprio> window(form);
    struct DestroyOnReturn
    {
        QPointer<TF_REstornoConsumoProprio> &window;
        ~DestroyOnReturn()
        {
            if (!window)
                return;
            if (F_REstornoConsumoProprio == window)
                F_REstornoConsumoProprio = nullptr;
            nemra::ui::Application::destroyObject(window.data());
        }
    } destroyOnReturn{window};

    if (clocksDiffer(server, local)) {
        nemra::ui::services().message().show(
            QStringLiteral("Data/hora do servidor é muito diferente do computador local."), QStringLiteral("Aviso"),
            nemra::ui::MessageIcon::Warning, nemra::ui::MessageButton::Ok);
        return;
    }
    form->showModal();
}

void libExit()
{
    nemra::ui::Application &a = app();
    a.freeAndNil(F_PesquisaGlobal);
    a.freeAndNil(F_PesquisaGlobal2);
    a.freeAndNil(F_PesquisaGlobal5);
    a.freeAndNil(F_Erro);
    a.freeAndNil(DataModule_Library);
}

void unload()
{
    nemra::ui::Application *a = std::exchange(g_application, nullptr);
    if (!a)
        return;
    if (nemra::ui::Application::processExiting()) {
        // The host is exiting without unloading us: exit() has already destroyed Qt's own
        // globals, so deleting windows now would crash. The process is ending; the system
        // takes everything back.
        (void)a;
    } else {
        if (QCoreApplication::instance())
            qRemovePostRoutine(beforeQApplicationGoes);
        // Latest first: report windows, then what LibExit left (or everything, without LibExit).
        delete a;
    }
    F_REstornoConsumoProprio = nullptr;
    F_PesquisaGlobal = nullptr;
    F_PesquisaGlobal2 = nullptr;
    F_PesquisaGlobal5 = nullptr;
    F_PesquisaGlobal5Report = nullptr;
    F_Erro = nullptr;
    DataModule_Library = nullptr;
    SetShortDateFormat(QString());
    g_localClock = nullptr;
}

} // namespace estornos
