/*
 * Runs the module's search windows from the menu or the command line. lookupEntries() is the one
 * table of keys, captions and window names; runLookup resolves a key through it, finds the window
 * among the top-level widgets, calls openLookup by name and turns the returned QVariant into
 * status text. runLookupCommand hands runHost a start function that calls the same runLookup,
 * while a timer set going beforehand types, counts and confirms in the open window.
 */
#include "LookupMenu.h"

#include "common/CommandLine.h"
#include "db/Query.h"
#include "gui/GuiCommands.h"
#include "gui/HostMainWindow.h"
#include "gui/Screenshot.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QMetaObject>
#include <QTimer>

#include <memory>
#include <stdexcept>

namespace {

// Two of the lookups' statements have a state column or a mark column, as their callers write
// them in the host system; the values come from the demo data.
const char *kEmpresas = "SELECT E.CODIGO_EMPRESA, E.RAZAO_SOCIAL, E.NOME_FANTASIA, E.CGC, E.UF, E.CIDADE "
                        "FROM NEMRA_FIS.EMPRESA E WHERE UPPER(E.RAZAO_SOCIAL) LIKE :WordSearch "
                        "ORDER BY E.CODIGO_EMPRESA";
// runLookup picks columns by position, counted from 1, so reordering this list changes which value
// a choice returns.
const char *kMateriais = "SELECT M.CODIGO_MATERIAL, M.DESCRICAO, M.UNIDADE FROM NEMRA_MAT.MATERIAL M "
                         "ORDER BY M.CODIGO_MATERIAL";
// ROWID takes position 1, which puts ID_NOTA_FISCAL at 2 and UF_CLIENTE at 8, the numbers
// runLookup passes; a column inserted before them shifts both.
const char *kNotas = "SELECT N.ROWID, N.ID_NOTA_FISCAL, N.CODIGO_EMPRESA, N.DOCUMENTO, N.SERIE, N.DATA_EMISSAO, "
                     "N.SITUACAO_NFE, N.UF_CLIENTE FROM NEMRA_FIS.NOTA_FISCAL_SAIDA N";
// A material is active while it is sold as a product.
const char *kAtivos = "SELECT M.CODIGO_MATERIAL, M.DESCRICAO, M.UNIDADE, "
                      "DECODE(P.CODIGO_PRODUTO, NULL, 0, 1) ATIVO "
                      "FROM NEMRA_MAT.MATERIAL M LEFT JOIN NEMRA_VEN.PRODUTO P "
                      "ON P.CODIGO_PRODUTO = M.CODIGO_MATERIAL ORDER BY M.CODIGO_MATERIAL";
// Materials sold by the bundle start ticked.
const char *kMarcados = "SELECT DECODE(M.UNIDADE, 'FD', 1, 0) SEL, M.CODIGO_MATERIAL, M.DESCRICAO, M.UNIDADE "
                        "FROM NEMRA_MAT.MATERIAL M ORDER BY M.CODIGO_MATERIAL";

// Doubles are written with up to 15 significant digits and no grouping: 1234567.0 gives "1234567",
// where a grouping locale would insert separators. Other types use QVariant's own conversion.
QString text(const QVariant &value)
{
    if (value.typeId() == QMetaType::Double) {
        // Codes, not amounts: no thousands separator.
        QLocale locale;
        locale.setNumberOptions(QLocale::OmitGroupSeparator);
        return locale.toString(value.toDouble(), 'g', 15);
    }
    return value.toString();
}

// A null value means the lookup was cancelled; a chosen 12 for "Empresa" gives "Empresa: 12".
QString chosenOne(const QString &what, const QVariant &value)
{
    if (value.isNull())
        return QStringLiteral("%1: nenhuma escolha (pesquisa cancelada)").arg(what);
    return QStringLiteral("%1: %2").arg(what, text(value));
}

// Calls an invokable method by name and returns its QVariant. The argument types must match the
// method's declared parameters, because a mismatch makes invokeMethod return false just as an
// unknown name does, and both end in the exception. The direct connection makes the call
// synchronous, so with a modal window it returns only after that window has closed.
QVariant invoke(QWidget *window, const char *method, QGenericArgument a0 = QGenericArgument(),
                QGenericArgument a1 = QGenericArgument(), QGenericArgument a2 = QGenericArgument(),
                QGenericArgument a3 = QGenericArgument(), QGenericArgument a4 = QGenericArgument(),
                QGenericArgument a5 = QGenericArgument())
{
    QVariant result;
    if (!QMetaObject::invokeMethod(window, method, Qt::DirectConnection, Q_RETURN_ARG(QVariant, result), a0, a1, a2,
                                   a3, a4, a5))
        throw std::runtime_error(QStringLiteral("the module's window %1 has no operation %2")
                                     .arg(window->objectName(), QString::fromLatin1(method))
                                     .toStdString());
    return result;
}

} // namespace

// Captions carry accented UTF-8 text and are read with fromUtf8; keys and window names are ASCII
// and read with fromLatin1. The pointers refer to string literals, so a copied entry stays valid
// after the list is gone.
QList<LookupEntry> lookupEntries()
{
    return {
        {"empresas", "&Empresas (F_PesquisaGlobal)", "F_PesquisaGlobal"},
        {"materiais", "&Materiais (F_PesquisaGlobal2)", "F_PesquisaGlobal2"},
        {"notas", "&Notas fiscais de saída (F_PesquisaGlobal5)", "F_PesquisaGlobal5"},
        {"ativos", "Materiais &ativos e inativos (F_PesquisaGlobal5Report)", "F_PesquisaGlobal5Report"},
        {"marcados", "Materiais, escolha &múltipla (F_PesquisaGlobal5Report)", "F_PesquisaGlobal5Report"},
    };
}

// Hidden windows are found too, so a result says that the window exists, not that it is on screen.
QWidget *moduleWindow(const QString &name)
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->objectName() == name)
            return w;
    return nullptr;
}

QString runLookup(HostContext &context, const QString &key)
{
    // Value-initialised, so a key that matches no entry leaves entry.key null for the test after
    // the loop.
    LookupEntry entry{};
    for (const LookupEntry &e : lookupEntries())
        if (key == QLatin1String(e.key))
            entry = e;
    if (!entry.key)
        throw std::invalid_argument(QStringLiteral("unknown lookup %1").arg(key).toStdString());
    const QString name = QString::fromLatin1(entry.window);
    QWidget *window = moduleWindow(name);
    QString status;
    // A missing window becomes a status text, not an exception, so a menu entry used after LibExit
    // simply reports it.
    if (!window) {
        status = QStringLiteral("%1 não existe mais (LibExit já foi chamado)").arg(name);
    } else if (key == QLatin1String("empresas")) {
        // This window's caller writes the statement into its query and sets two properties.
        auto *query = window->findChild<nemra::db::Query *>(QStringLiteral("Query"));
        if (!query)
            throw std::runtime_error("F_PesquisaGlobal has no Query");
        // This openLookup is called without arguments, so the statement and both properties must
        // be in place before it.
        query->setSqlText(QString::fromLatin1(kEmpresas));
        window->setProperty("ResultField", 1);
        window->setProperty("WordSearch", true);
        const QVariant code = invoke(window, "openLookup");
        status = chosenOne(QStringLiteral("Empresa"), code);
        // Further data is requested only when a row was chosen; after a cancel the status stays as
        // chosenOne wrote it.
        if (!code.isNull())
            status += QStringLiteral(" - ") + text(invoke(window, "GetResults", Q_ARG(int, 2)));
    } else if (key == QLatin1String("materiais")) {
        // The first number is the result column, 1 for CODIGO_MATERIAL, and the second the column
        // the list starts on, 2 for DESCRICAO.
        status = chosenOne(QStringLiteral("Material"),
                           invoke(window, "openLookup", Q_ARG(QString, QString::fromLatin1(kMateriais)), Q_ARG(int, 1),
                                  Q_ARG(int, 2), Q_ARG(int, 1), Q_ARG(int, 1)));
    } else if (key == QLatin1String("notas")) {
        // Column 2 (after ROWID) is the invoice's key; the list starts on the client's state.
        status = chosenOne(QStringLiteral("Nota fiscal (ID)"),
                           invoke(window, "openLookup", Q_ARG(QString, QString::fromLatin1(kNotas)), Q_ARG(int, 2),
                                  Q_ARG(int, 8), Q_ARG(int, 1), Q_ARG(int, 1), Q_ARG(QString, QStringLiteral("DOCUMENTO"))));
    } else {
        // Both remaining keys end here. An entry added to lookupEntries() without a branch of its
        // own would also land here and run kAtivos.
        const bool multiple = key == QLatin1String("marcados");
        const QVariantMap parameters{
            {QStringLiteral("Sql"), QString::fromLatin1(multiple ? kMarcados : kAtivos)},
            {QStringLiteral("ResultField"), 1},
            {QStringLiteral("DefaultField"), 2},
            {QStringLiteral("DefaultOperator"), 3},
            {QStringLiteral("utilizaMultiplasSelecao"), multiple},
        };
        const QVariant chosen = invoke(window, "openLookup", Q_ARG(QVariantMap, parameters));
        // Null has to be tested first: a null variant also converts to an empty list, so a
        // cancelled lookup would otherwise be reported as "nenhum marcado". A list of A and B
        // gives "Materiais: A, B".
        if (chosen.isNull())
            status = QStringLiteral("Materiais: nenhuma escolha (pesquisa cancelada)");
        else if (chosen.toStringList().isEmpty())
            status = QStringLiteral("Materiais: nenhum marcado");
        else
            status = QStringLiteral("Materiais: %1").arg(chosen.toStringList().join(QStringLiteral(", ")));
    }
    // Not reached when a call above throws: the status bar then keeps its old text and the
    // exception goes to the caller.
    context.window.showStatus(status);
    return status;
}

void addLookupMenu(HostContext &context)
{
    for (const LookupEntry &entry : lookupEntries()) {
        const QString key = QString::fromLatin1(entry.key);
        // The context is captured by reference and must outlive the menu entries; the key is
        // copied because the loop's variable is gone by the time of a click. What runLookup throws
        // ends in the window's runAction.
        context.window.addLookup(QString::fromUtf8(entry.caption), QStringLiteral("Lookup_") + key,
                                 [&context, key] { runLookup(context, key); });
    }
}

// Usage errors return 2 before runHost is called, so they need neither a connection nor the
// module.
int runLookupCommand(const HostOptions &options, const QStringList &arguments)
{
    QString key, word;
    bool wordGiven = false;
    bool choose = false;
    for (int i = 0; i < arguments.size(); ++i) {
        const QString &a = arguments.at(i);
        // A trailing --word without a value fails this test and is rejected below as unexpected,
        // as is a second lookup name. wordGiven keeps an empty word apart from no word: an empty
        // one still clears the box and presses Enter.
        if (a == QLatin1String("--word") && i + 1 < arguments.size()) {
            word = arguments.at(++i);
            wordGiven = true;
        } else if (a == QLatin1String("--choose")) {
            choose = true;
        } else if (key.isEmpty() && !a.startsWith(QLatin1Char('-'))) {
            key = a;
        } else {
            reportToConsole(unexpectedArgument(a));
            return 2;
        }
    }
    QString window;
    for (const LookupEntry &e : lookupEntries())
        if (key == QLatin1String(e.key))
            window = QString::fromLatin1(e.window);
    if (window.isEmpty()) {
        reportToConsole(QStringLiteral("lookup needs one of: empresas, materiais, notas, ativos, marcados"));
        return 2;
    }

    const QString shot = options.screenshotFile;
    HostRun run;
    run.screenshotByCommand = true;
    run.atStart = [=](HostContext &context) {
        // Shared, because the lambda's [=] would copy a plain bool and the return below would not
        // see the change.
        auto shown = std::make_shared<bool>(false);
        // Once the window shows: the word typed into its box and Enter pressed, as a user does
        // (the state filter of "ativos" also lists the inactive rows); a moment later the rows
        // are counted, the picture taken, and the lookup confirmed (Enter in the grid) or
        // closed.
        auto *poll = new QTimer(&context.window);
        poll->setInterval(20);
        QObject::connect(poll, &QTimer::timeout, poll, [=] {
            QWidget *form = moduleWindow(window);
            // The window may exist hidden long before the lookup opens it, so the timer goes on
            // polling until it is visible.
            if (!form || !form->isVisible())
                return;
            // Stopped first, so that the steps below run once for this lookup.
            poll->stop();
            *shown = true;
            auto *box = form->findChild<QLineEdit *>(QStringLiteral("Word_Search"));
            if (box && wordGiven) {
                box->setFocus();
                box->setText(word);
                QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
                QCoreApplication::sendEvent(box, &enter);
            }
            if (key == QLatin1String("ativos"))
                if (auto *inactive = form->findChild<QCheckBox *>(QStringLiteral("chkInativos")))
                    inactive->setChecked(true);
            // With poll as the context object the step is dropped if the main window, its parent,
            // is destroyed first.
            QTimer::singleShot(400, poll, [=] {
                // The lookup may already have been closed in the meantime, and then nothing is
                // left to count or confirm.
                if (!form->isVisible())
                    return;
                if (auto *query = form->findChild<nemra::db::Query *>(QStringLiteral("Query")))
                    reportToConsole(QStringLiteral("%1 lists %2 rows after the search")
                                        .arg(window)
                                        .arg(query->isActive() ? query->recordCount() : 0));
                // The picture comes before the confirmation or the close, since either one takes
                // the window off the screen.
                if (!shot.isEmpty())
                    reportToConsole(saveScreenshot(shot) ? QStringLiteral("screenshot saved to %1").arg(shot)
                                                         : QStringLiteral("could not save the screenshot %1").arg(shot));
                if (choose) {
                    // Enter in the grid means OK.
                    for (QAbstractItemView *view : form->findChildren<QAbstractItemView *>()) {
                        // Hidden views are skipped and the loop ends at the first visible one, so
                        // Enter is sent once.
                        if (!view->isVisible())
                            continue;
                        view->setFocus();
                        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
                        QCoreApplication::sendEvent(view, &enter);
                        break;
                    }
                } else if (!shot.isEmpty()) {
                    // Without --choose and without a picture the window stays open for the user to
                    // finish the lookup.
                    form->close();
                }
            });
        });
        // Has to start before runLookup, which blocks until the modal window closes; the ticks are
        // delivered by that window's event loop.
        poll->start();
        reportToConsole(runLookup(context, key));
        // exit() has no effect while no event loop runs, so the call is queued for the loop to
        // take up.
        if (!shot.isEmpty())
            QTimer::singleShot(0, &context.window, [] { QCoreApplication::exit(0); });
        // A missing window only produced a status text above; here it becomes exit status 1.
        return *shown ? 0 : 1;
    };
    return runHost(options, run);
}
