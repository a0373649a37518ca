// The error window and its exception hook, through the module's own life (start-up and
// DBSync on a host's connection) against a real server: the server's translation, the
// box's keys and clipboard, what the user sees when the translation or the box itself is
// not available, and the accounting path with its order on failure.
#include "accounting/TF_ProcessarContabilizacaoInconsistencia.h"
#include "data/TDataModule_Library.h"
#include "errors/TF_Erro.h"
#include "host/Library.h"

#include "ModalDriver.h"
#include "ModuleSupport.h"
#include "NemraTest.h"
#include "db/Error.h"
#include "db/Query.h"
#include "ui/Application.h"
#include "ui/Dispatch.h"
#include "ui/ServiceDoubles.h"
#include "widgets/MenuItem.h"
#include "widgets/SpeedButton.h"

#include <QPlainTextEdit>
#include <QPointer>
#include <QTemporaryDir>

#include <stdexcept>

using namespace nemra::test;

namespace {

// An error escaping an event handler, as the module's windows raise them.
void raise(const QString &message)
{
    // The throw has to happen inside the callable, because dispatch is what carries an escaping
    // exception to the hook; thrown outside it, the error would land in the test function instead.
    // The text travels in what() as UTF-8.
    nemra::ui::dispatch(nullptr, [message] { throw std::runtime_error(message.toStdString()); });
}

// A statement of the module that the server refuses, inside an event handler.
void failOnServer(const QString &sql)
{
    nemra::ui::dispatch(nullptr, [sql] {
        nemra::db::Query q;
        // The query finds its connection by this name, so the statement runs on the session that
        // init() handed to the module through dbSync(). A connection lost on the host's side is
        // therefore lost here too.
        q.setDatabaseName(QStringLiteral("Data_Base"));
        q.setSqlText(sql);
        q.open();
    });
}

QWidget *errorBox()
{
    return F_Erro;
}

QWidget *inconsistencyWindow()
{
    return F_ProcessarContabilizacaoInconsistencia;
}

int liveInconsistencyWindows()
{
    // Looks at the widgets that exist rather than at the global pointer, so a window that is
    // hidden, or that the global no longer names, still counts until it is really destroyed.
    int n = 0;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (qobject_cast<TF_ProcessarContabilizacaoInconsistencia *>(w))
            ++n;
    return n;
}

// The clipboard text expected for one box: heading, text shown, blank line, heading, raw message,
// each line closed by CR LF. Both arguments go in unchanged, so line breaks of their own stay as
// they are and a text of three lines makes the whole longer than five.
QString fiveLines(const QString &shown, const QString &raw)
{
    return QStringLiteral("****** Mensagem Exibida ******\r\n") + shown +
           QStringLiteral("\r\n\r\n****** Mensagem Técnica ******\r\n") + raw + QStringLiteral("\r\n");
}

// Ends in a line feed, so the raw message that follows it starts on a line of its own in the memo.
const QString kUnknownPrefix =
    QStringLiteral("Ocorreu um erro não previsto no banco de dados. Informe o suporte técnico:\n");

// Grants taken away for one test and given back when it ends, whatever happens.
struct AdminChange
{
    // Held by reference: the database has to outlive this object, whose destructor still uses its
    // administrator connection.
    ScratchDatabase &db;
    QString undo;
    AdminChange(ScratchDatabase &d, const QString &change, const QString &restore)
        : db(d), undo(restore)
    {
        // An empty change registers only the undo, for a test that has already made its change by
        // another way.
        if (!change.isEmpty())
            db.admin().exec(change);
    }
    // Also runs when a failed QCOMPARE or QVERIFY returns early from the test function, so the
    // next test finds the grants as they were.
    ~AdminChange()
    {
        if (!undo.isEmpty())
            db.admin().exec(undo);
    }
};

} // namespace

// One scratch database serves all tests, while the module, the host's connection and the service
// doubles are built anew around each data row. What a test changes through the administrator's
// connection therefore outlasts it unless the test undoes it, which is the work of AdminChange.
class TestTranslate : public QObject
{
    Q_OBJECT

    std::unique_ptr<ScratchDatabase> m_db;
    // The connection whose handle the module works on. Tests also use it directly to look at the
    // module's session from inside, for example at its pending findings.
    std::unique_ptr<HostConnection> m_host;
    std::unique_ptr<nemra::ui::ServiceDoubles> m_services;
    // Holds the path given for the translation file and is removed with the test object, so the
    // module is pointed at no file of the machine the tests run on.
    QTemporaryDir m_dir;

    // The server's own refusal: findings recorded in the session's pending table, then the
    // error. Returns the error's message.
    QString refuse(int findings)
    {
        // Called on the host's connection outside dispatch, so the error is caught here and does
        // not reach the hook. The findings stay pending in that session, and the test later raises
        // the returned message itself to start the accounting path.
        try {
            m_host->exec(QStringLiteral("BEGIN NEMRA_FIS.PKG_CONTABIL.simula_recusa(1, %1); END;").arg(findings));
        } catch (const nemra::db::Error &e) {
            return QString::fromUtf8(e.what());
        }
        // qFatal ends the program, so the return below is there only to give the function a value
        // on every path. Going on without a refusal would make the accounting tests meaningless.
        qFatal("the refusing run did not refuse");
        return {};
    }
    // Counts on the host's own session, with that role's rights. A test that takes those rights
    // away has to count as the administrator instead.
    int count(const QString &table)
    {
        return m_host->scalar(QStringLiteral("select count(*) N from ") + table).toInt();
    }

private Q_SLOTS:
    // Runs once, before the first init(): the module must know its server and its translation file
    // path by the time startUp() is called.
    void initTestCase()
    {
        m_db = std::make_unique<ScratchDatabase>();
        pointModuleAt(*m_db);
        TDataModule_Library::setTranslationFilePath(m_dir.filePath(QStringLiteral("traducaodevexpress.ini")));
        addCompany(*m_db, 1, QStringLiteral("Comércio São João Ltda"));
    }

    // The order matters: the doubles stand in before the module starts, so that a message box or a
    // clipboard access of the module already meets them, and the connection has to exist before
    // dbSync() can pass its handle on.
    void init()
    {
        m_services = std::make_unique<nemra::ui::ServiceDoubles>();
        estornos::startUp();
        m_host = std::make_unique<HostConnection>(*m_db);
        estornos::dbSync(m_host->handle);
    }
    // The reverse of init(): the module is unloaded while the connection it was given and the
    // doubles still exist. Qt Test calls this after a failed test as well, so a failure does not
    // leave a loaded module to the next row.
    void cleanup()
    {
        estornos::unload();
        m_host.reset();
        m_services.reset();
    }

    void ordinaryErrorsAreTranslatedAndShown_data()
    {
        // An empty statement means that the test throws the raw text itself. Otherwise the server
        // is made to fail, and raw is the message expected from it.
        QTest::addColumn<QString>("raw");
        QTest::addColumn<QString>("statement");
        QTest::addColumn<QString>("shown");
        QTest::newRow("the server refuses a statement")
            << QStringLiteral("division by zero") << QStringLiteral("select 1/0 N from dual")
            << QStringLiteral("Divisão por zero em um cálculo.");
        // The code and its colon are dropped from the text shown, while the raw message keeps
        // them.
        QTest::newRow("application error") << QStringLiteral("ORA-20001: Saldo insuficiente para a baixa.") << QString()
                                           << QStringLiteral("Saldo insuficiente para a baixa.");
        // The accounting marker counts only in capitals. This text has the code ORA-20999 and the
        // marker's letters, yet it must go the ordinary way: error window shown, nothing recorded.
        QTest::newRow("marker in small letters")
            << QStringLiteral("ORA-20999: ctb_online - Contabilização on-line recusou a operação.") << QString()
            << QStringLiteral("ctb_online - Contabilização on-line recusou a operação.");
        QTest::newRow("unknown message, several lines")
            << QStringLiteral("algo inesperado aconteceu") << QString()
            << kUnknownPrefix + QStringLiteral("algo inesperado aconteceu");
    }
    void ordinaryErrorsAreTranslatedAndShown()
    {
        QFETCH(QString, raw);
        QFETCH(QString, statement);
        QFETCH(QString, shown);
        // Taken first so that the check at the end asks whether this error added a record,
        // whatever the table held already.
        const int before = count(QStringLiteral("nemra_fis.inconsistencia_contabilizacao"));

        QString memo;
        bool modal = false, frameless = false, memoFocused = false;
        QSize size;
        // The step runs inside the box's modal loop, before raise() or failOnServer() returns. It
        // only collects values, which are compared afterwards: a failing QCOMPARE in here would
        // return from the lambda before the click, and the box would stay open with the test
        // waiting on it.
        WhenShown box(errorBox, [&](QWidget *w) {
            memo = F_Erro->Memo1->toPlainText();
            modal = F_Erro->inModalRun() && w->isModal();
            frameless = w->windowFlags().testFlag(Qt::FramelessWindowHint);
            // Two ways to ask, because QApplication names a focus widget only while a window is
            // active. The window's own focusWidget() answers even where the platform does not
            // activate it.
            memoFocused = QApplication::focusWidget() == F_Erro->Memo1 || F_Erro->focusWidget() == F_Erro->Memo1;
            size = w->size();
            QTest::mouseClick(F_Erro->SpeedButton1, Qt::LeftButton);
        });
        if (statement.isEmpty())
            raise(raw);
        else
            failOnServer(statement);

        QCOMPARE(box.runs(), 1);
        QCOMPARE(memo, shown);
        QVERIFY(modal);
        QVERIFY(frameless);
        QVERIFY(memoFocused);
        QCOMPARE(size, QSize(479, 208));
        QVERIFY(!F_Erro->isVisible());
        // The window is hidden, not destroyed, after the run, so its raw message can still be read
        // here.
        QCOMPARE(F_Erro->sMensagemTecnica, raw);
        QCOMPARE(m_services->message.count(), 0);
        // Not an accounting refusal: no list, nothing recorded.
        QVERIFY(!F_ProcessarContabilizacaoInconsistencia);
        QCOMPARE(count(QStringLiteral("nemra_fis.inconsistencia_contabilizacao")), before);
    }

    void theBoxCloses_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("OK") << "ok";
        QTest::newRow("Enter") << "enter";
        QTest::newRow("Enter of the keypad") << "keypad";
        QTest::newRow("Fechar in the menu") << "menu";
    }
    void theBoxCloses()
    {
        QFETCH(QString, how);
        nemra::ui::ModalResult result = nemra::ui::ModalResult::None;
        QString memoAfterKey;
        WhenShown box(errorBox, [&](QWidget *) {
            // The keys go to the memo with the focus in it, the hardest case: a multi-line editor
            // would take Enter as a new line if the window did not catch it first.
            QApplication::setActiveWindow(F_Erro);
            F_Erro->Memo1->setFocus();
            if (how == QLatin1String("ok"))
                F_Erro->SpeedButton1->click();
            else if (how == QLatin1String("enter"))
                QTest::keyClick(F_Erro->Memo1, Qt::Key_Return);
            else if (how == QLatin1String("keypad"))
                QTest::keyClick(F_Erro->Memo1, Qt::Key_Enter, Qt::KeypadModifier);
            else
                F_Erro->Fechar1->trigger();
            // Read after the closing action but still inside the step. A line break typed by Enter
            // would show up here as a difference from the text of the message.
            memoAfterKey = F_Erro->Memo1->toPlainText();
            result = F_Erro->modalResult();
        });
        raise(QStringLiteral("ORA-20001: Uma linha."));
        QCOMPARE(box.runs(), 1);
        QCOMPARE(result, nemra::ui::ModalResult::Ok);
        QVERIFY(!F_Erro->isVisible());
        // The key closed the box; it typed nothing.
        QCOMPARE(memoAfterKey, QStringLiteral("Uma linha."));
        QCOMPARE(F_Erro->Fechar1->text(), QStringLiteral("Fechar"));
    }

    // Two errors in a row: each box shows its own text, and the clipboard carries the
    // text shown and the raw message of the box it was copied from.
    void technicalInformationOnTheClipboard()
    {
        QString first, second, secondMemo;
        {
            // The block bounds the driver's life: should the first box never appear, the
            // destructor stops the polling, and this step cannot run on the second box by mistake.
            WhenShown box(errorBox, [&](QWidget *) {
                F_Erro->Copiarinformaestcnicas1->trigger();
                first = m_services->clipboard.text();
                F_Erro->SpeedButton1->click();
            });
            raise(QStringLiteral("ORA-20001: Primeira mensagem."));
            QCOMPARE(box.runs(), 1);
        }
        {
            WhenShown box(errorBox, [&](QWidget *) {
                secondMemo = F_Erro->Memo1->toPlainText();
                F_Erro->Copiarinformaestcnicas1->trigger();
                second = m_services->clipboard.text();
                F_Erro->SpeedButton1->click();
            });
            // This time the server produces the error, so the second box differs from the first in
            // both its text and its raw message.
            failOnServer(QStringLiteral("select nao_existe N from dual"));
            QCOMPARE(box.runs(), 1);
        }
        QCOMPARE(F_Erro->Copiarinformaestcnicas1->text(), QStringLiteral("Copiar informações técnicas"));
        QCOMPARE(first, fiveLines(QStringLiteral("Primeira mensagem."), QStringLiteral("ORA-20001: Primeira mensagem.")));
        const QString raw = QStringLiteral("column \"nao_existe\" does not exist");
        QCOMPARE(secondMemo, QStringLiteral("Coluna nao_existe não encontrada no banco de dados."));
        QCOMPARE(second, fiveLines(secondMemo, raw));
        QVERIFY(!second.contains(QStringLiteral("Primeira")));
        // One entry for each use of the menu item: showing and closing a box puts nothing on the
        // clipboard.
        QCOMPARE(m_services->clipboard.history().size(), 2);
    }

    // The server's text keeps its own line breaks on the clipboard, CR LF included.
    void serverLineBreaksStayAsTheyAre()
    {
        // The doubled backslashes leave \r and \n for the server, whose E'' string turns them into
        // real control characters. The message stored thus mixes CR LF and a bare line feed.
        m_db->admin().exec(QStringLiteral(
            "INSERT INTO nemra.erro_mensagem (ordem, padrao, mensagem) VALUES "
            "(5, 'quebra de linha', E'Linha um\\r\\nLinha dois\\nLinha tres')"));
        // The row is already in place, so only its removal is registered; otherwise the pattern
        // would remain in the table for the tests that follow.
        AdminChange restore(*m_db, {}, QStringLiteral("DELETE FROM nemra.erro_mensagem WHERE ordem = 5"));
        QString clip, memo;
        WhenShown box(errorBox, [&](QWidget *) {
            memo = F_Erro->Memo1->toPlainText();
            F_Erro->Copiarinformaestcnicas1->trigger();
            clip = m_services->clipboard.text();
            F_Erro->SpeedButton1->click();
        });
        raise(QStringLiteral("quebra de linha"));
        // QPlainTextEdit gives its text back with bare line feeds, so the CR LF expected on the
        // clipboard below cannot come from the memo: the text of the server has to be kept beside
        // it.
        QCOMPARE(memo.split(QLatin1Char('\n')).size(), 3);
        QCOMPARE(clip, fiveLines(QStringLiteral("Linha um\r\nLinha dois\nLinha tres"), QStringLiteral("quebra de linha")));
    }

    void translationNotAvailable_data()
    {
        QTest::addColumn<bool>("loseConnection");
        QTest::newRow("connection gone") << true;
        QTest::newRow("the function raises") << false;
    }
    void translationNotAvailable()
    {
        QFETCH(bool, loseConnection);
        ShowCounter shows(F_Erro);
        // Made in one branch only but needed until the test ends, hence the pointer: a local
        // object in that branch would give the right back before the checks.
        std::unique_ptr<AdminChange> change;
        QString raw;
        if (loseConnection) {
            // The host asks for its own server process, and the administrator ends it. The second
            // argument lets the call wait up to 5000 ms for the process to go, so the next
            // statement meets a connection that is already dead.
            const QString pid = m_host->scalar(QStringLiteral("select pg_backend_pid() N from dual")).toString();
            m_db->admin().rows(QStringLiteral("SELECT pg_terminate_backend($1::integer, 5000)"), {pid});
            failOnServer(QStringLiteral("select 1 N from dual"));
            // The wording of a lost connection is not fixed here but taken from the window, which
            // records the raw message even though it is not shown.
            raw = F_Erro->sMensagemTecnica;
            QVERIFY(!raw.isEmpty());
        } else {
            // The connection stays good and only the call of the translating function is refused.
            // The right is taken from PUBLIC, the grantee through which roles hold EXECUTE on a
            // function by default.
            change = std::make_unique<AdminChange>(
                *m_db, QStringLiteral("REVOKE EXECUTE ON FUNCTION nemra.pkg_erro__mensagem_erro(text) FROM PUBLIC"),
                QStringLiteral("GRANT EXECUTE ON FUNCTION nemra.pkg_erro__mensagem_erro(text) TO PUBLIC"));
            raw = QStringLiteral("ORA-20001: Saldo insuficiente.");
            raise(raw);
            QCOMPARE(F_Erro->sMensagemTecnica, raw);
        }

        // The raw message in a plain box that says why it is not translated; the error
        // window itself never opened, and nothing else was shown.
        QCOMPARE(shows.shows, 0);
        QCOMPARE(m_services->message.count(), 1);
        const auto &box = m_services->message.last();
        QVERIFY2(box.text.startsWith(raw + QStringLiteral("\n\nA tradução desta mensagem não está disponível (")),
                 qPrintable(box.text));
        if (!loseConnection)
            QVERIFY2(box.text.contains(QStringLiteral("permission denied for function")), qPrintable(box.text));
        QCOMPARE(box.icon, nemra::ui::MessageIcon::Error);
        QCOMPARE(box.caption, QStringLiteral("Mensagem"));
    }

    // An error that comes while the box is up is shown at once in a plain box; it neither
    // waits for the box nor replaces its text, and the box is not shown again afterwards.
    void errorWhileTheBoxIsUp()
    {
        ShowCounter shows(F_Erro);
        // Starts at -1 so that a step that never ran cannot pass for one that saw no boxes.
        int boxesWhileUp = -1;
        QString memoWhileUp, technicalWhileUp;
        bool stillVisible = false;
        WhenShown box(errorBox, [&](QWidget *) {
            // From an event handler (the platform's dispatch) and handed straight to the hook.
            raise(QStringLiteral("ORA-20001: Segunda."));
            // Goes past dispatch, so the answer to a second error has to lie in the hook itself
            // and not in the way the error arrives.
            F_Erro->Translate(nullptr, std::runtime_error("ORA-20001: Terceira."));
            boxesWhileUp = m_services->message.count();
            memoWhileUp = F_Erro->Memo1->toPlainText();
            technicalWhileUp = F_Erro->sMensagemTecnica;
            stillVisible = F_Erro->isVisible();
            F_Erro->SpeedButton1->click();
        });
        raise(QStringLiteral("ORA-20001: Primeira."));
        QCOMPARE(box.runs(), 1);
        QCOMPARE(boxesWhileUp, 2);
        QVERIFY(stillVisible);
        QCOMPARE(m_services->message.calls().at(0).text, QStringLiteral("ORA-20001: Segunda."));
        QCOMPARE(m_services->message.calls().at(1).text, QStringLiteral("ORA-20001: Terceira."));
        QCOMPARE(memoWhileUp, QStringLiteral("Primeira."));
        QCOMPARE(technicalWhileUp, QStringLiteral("ORA-20001: Primeira."));
        // Gives queued events time to arrive. A box put off until the first one closed would open
        // now and raise the count of shows to 2.
        QTest::qWait(20);
        QCOMPARE(shows.shows, 1);
        QCOMPARE(m_services->message.count(), 2);
    }

    void accountingRefusal_data()
    {
        QTest::addColumn<int>("findings");
        QTest::addColumn<QString>("message");  // empty: the server's own
        QTest::newRow("marker after the error code, three findings") << 3 << QString();
        QTest::newRow("nothing recorded") << 0 << QString();
        // The refusal still leaves two findings pending, but the text raised is this one and not
        // the server's. The marker has to be found in the middle of a message that has no error
        // code.
        QTest::newRow("marker inside a sentence") << 2
                                                  << QStringLiteral("Nota 123 não gravada: CTB_ONLINE recusou o lançamento");
    }
    void accountingRefusal()
    {
        QFETCH(int, findings);
        QFETCH(QString, message);
        // Comes first because it fills the session's pending table, which the accounting path
        // reads when the message is raised below.
        const QString serverMessage = refuse(findings);
        QVERIFY2(serverMessage.startsWith(QStringLiteral("ORA-20999: CTB_ONLINE")), qPrintable(serverMessage));
        if (message.isEmpty())
            message = serverMessage;
        // Marks to be found again at the end: an ordinary error would overwrite both texts, so
        // their survival shows that the message did not pass through the error window.
        F_Erro->sMensagemTecnica = QStringLiteral("anterior");
        F_Erro->Memo1->setPlainText(QStringLiteral("texto anterior"));
        ShowCounter errorShows(F_Erro);

        int listed = -1, recordedWhileShown = -1;
        bool modal = false;
        // With no findings the window never becomes visible, so this step does not run and listed
        // stays at -1. That is why the values are compared only when findings were expected.
        WhenShown list(inconsistencyWindow, [&](QWidget *w) {
            listed = F_ProcessarContabilizacaoInconsistencia->Q_Inconsistencia->recordCount();
            // Counted while the list is open: with three findings there are three records now and
            // none once raise() has returned, so the clearing waits until the user has closed the
            // list.
            recordedWhileShown = count(QStringLiteral("nemra_fis.inconsistencia_contabilizacao"));
            modal = F_ProcessarContabilizacaoInconsistencia->inModalRun() && w->isModal();
            F_ProcessarContabilizacaoInconsistencia->B_Sair->click();
        });
        raise(message);

        QCOMPARE(list.runs(), findings > 0 ? 1 : 0);
        if (findings > 0) {
            QCOMPARE(listed, findings);
            QCOMPARE(recordedWhileShown, findings);
            QVERIFY(modal);
        }
        // The record is cleared in either case, the pending findings too.
        QCOMPARE(count(QStringLiteral("nemra_fis.inconsistencia_contabilizacao")), 0);
        QCOMPARE(count(QStringLiteral("nemra_fis.inconsistencia_pendente")), 0);
        // No box of any kind; the error window's texts stay as they were.
        QCOMPARE(errorShows.shows, 0);
        QCOMPARE(m_services->message.count(), 0);
        QCOMPARE(F_Erro->sMensagemTecnica, QStringLiteral("anterior"));
        QCOMPARE(F_Erro->Memo1->toPlainText(), QStringLiteral("texto anterior"));
        // Released later, not at once.
        QPointer<TF_ProcessarContabilizacaoInconsistencia> window = F_ProcessarContabilizacaoInconsistencia;
        // The global still names the window right after the run, with the release only pending.
        // QTRY_VERIFY then lets the event loop perform it, and the global has to be null as soon
        // as the window is gone.
        QVERIFY(window);
        QVERIFY(window->releasePending());
        QTRY_VERIFY(!window);
        QVERIFY(!F_ProcessarContabilizacaoInconsistencia);
    }

    // Each failure of the accounting path: what still runs, and the failure reported like
    // any other error (translated, in the error window).
    void accountingFailures_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("restore");
        QTest::addColumn<bool>("cleared");
        QTest::addColumn<QString>("failure");
        // The first step of the path fails, so there is no list and no clearing: cleared is false,
        // and the four findings have to remain pending.
        QTest::newRow("recording fails: nothing else runs")
            << QStringLiteral("REVOKE EXECUTE ON PROCEDURE "
                              "nemra_fis.pkg_inconsistencia_contabil__grava_inconsistencia() FROM nemra_user")
            << QStringLiteral("GRANT EXECUTE ON PROCEDURE "
                              "nemra_fis.pkg_inconsistencia_contabil__grava_inconsistencia() TO nemra_user")
            << false << QStringLiteral("permission denied for procedure");
        QTest::newRow("creating the window fails: released and cleared")
            << QStringLiteral("REVOKE SELECT ON nemra_fis.empresa FROM nemra_user")
            << QStringLiteral("GRANT SELECT ON nemra_fis.empresa TO nemra_user") << true
            << QStringLiteral("permission denied for table empresa");
        // Only the column sessao stays readable. A statement that reads no other column still
        // passes, while the list, which needs more of the table, is refused.
        QTest::newRow("listing fails: cleared")
            << QStringLiteral("REVOKE SELECT ON nemra_fis.inconsistencia_contabilizacao FROM nemra_user;"
                              "GRANT SELECT (sessao) ON nemra_fis.inconsistencia_contabilizacao TO nemra_user")
            << QStringLiteral("GRANT SELECT ON nemra_fis.inconsistencia_contabilizacao TO nemra_user") << true
            << QStringLiteral("permission denied for table inconsistencia_contabilizacao");
    }
    void accountingFailures()
    {
        QFETCH(QString, change);
        QFETCH(QString, restore);
        QFETCH(bool, cleared);
        QFETCH(QString, failure);
        const QString message = refuse(4);
        // What the session holds before: the pending findings, nothing listed yet.
        QCOMPARE(count(QStringLiteral("nemra_fis.inconsistencia_pendente")), 4);
        // Applied after refuse(), so that the refusal itself still runs with full rights and only
        // the steps under test meet the missing one.
        AdminChange privileges(*m_db, change, restore);

        QString memo;
        WhenShown box(errorBox, [&](QWidget *) {
            memo = F_Erro->Memo1->toPlainText();
            F_Erro->SpeedButton1->click();
        });
        // Not expected to run. Should the list open after all, it is closed at once, so the test
        // fails at the count below instead of waiting in a modal run.
        WhenShown list(inconsistencyWindow, [](QWidget *w) { w->close(); });
        raise(message);

        QCOMPARE(list.runs(), 0);
        QCOMPARE(box.runs(), 1);
        // The raw message has to be the failure's own and not the accounting refusal that started
        // the path; the refusal is replaced by the error that stopped its handling.
        QVERIFY2(F_Erro->sMensagemTecnica.contains(failure), qPrintable(F_Erro->sMensagemTecnica));
        QVERIFY2(memo.startsWith(QStringLiteral("Acesso negado")), qPrintable(memo));
        QCOMPARE(m_services->message.count(), 0);
        // Tries again for a while because the release is deferred. It counts widgets, so a window
        // whose creation failed halfway would be noticed too.
        QTRY_COMPARE(liveInconsistencyWindows(), 0);
        QVERIFY(!F_ProcessarContabilizacaoInconsistencia);

        const QString pending = QStringLiteral("nemra_fis.inconsistencia_pendente");
        const QString recorded = QStringLiteral("nemra_fis.inconsistencia_contabilizacao");
        // Read as the administrator (the module's role may have lost its view of the
        // table), for this session only.
        const QString session = m_host->scalar(QStringLiteral("select nemra.sessao_id() S from dual")).toString();
        // The administrator works in another session, so the host's session number is passed in to
        // pick the right rows.
        const auto rowsOf = [&](const QString &table) {
            return m_db->admin()
                .scalar(QStringLiteral("select count(*) from ") + table + QStringLiteral(" where sessao = $1"), {session})
                .toInt();
        };
        if (cleared) {
            QCOMPARE(rowsOf(pending), 0);
            QCOMPARE(rowsOf(recorded), 0);
        } else {
            // The clearing never ran: the pending findings are still there, and nothing
            // was recorded.
            QCOMPARE(rowsOf(pending), 4);
            QCOMPARE(rowsOf(recorded), 0);
        }
    }
};

NEMRA_TEST_MAIN(TestTranslate)
#include "tst_errors_translate.moc"
