// The host's offer to reconnect after its connection was lost: the decision before each menu
// action (no question while connected, none asked by a statement; a lost connection asks;
// yes reconnects under the same handle and runs the connect sequence again; no, or a refused
// reconnection, runs nothing and asks again next time), the question box over the main
// window, and the module's report windows working again afterwards on the same handle.
#include "ModuleSupport.h"
#include "NemraTest.h"
#include "common/HostSession.h"
#include "common/HostSettings.h"
#include "db/Connection.h"
#include "db/Engine.h"
#include "db/Error.h"
#include "db/Query.h"
#include "gui/HostMainWindow.h"
#include "gui/ModuleLoader.h"
#include "gui/ReconnectOffer.h"
#include "gui/Screenshot.h"
#include "ui/ServiceDoubles.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QMessageBox>
#include <QStatusBar>
#include <QTimer>

using namespace nemra::test;

namespace {

HostSettings settingsFor(const ScratchDatabase &db)
{
    const TestSettings &s = TestSettings::get();
    HostSettings h;
    h.server = db.serverName();
    h.user = s.appUser;
    h.password = s.appPassword;
    h.rolePassword = s.rolePassword;
    h.defaultCompany = QStringLiteral("2");
    return h;
}

// What the module's statements find in the session: the role, the current company, the
// date format of the connect sequence.
QStringList sessionState()
{
    nemra::db::Query q;
    q.setDatabaseName(HostSession::databaseName());
    q.setSql({QStringLiteral("select current_user CU, NEMRA.PKG_NEMRA.GET_EMPRESA E,"),
              QStringLiteral("       current_setting('nemra.nls_date_format', true) F from dual")});
    q.open();
    return {q.fieldByName(QStringLiteral("CU"))->asString(), q.fieldByName(QStringLiteral("E"))->asString(),
            q.fieldByName(QStringLiteral("F"))->asString()};
}

// Answers the question box once it shows (optionally saving a picture first).
void answerQuestion(bool reconnect, const QString &screenshot = QString())
{
    auto *poll = new QTimer;
    poll->setInterval(20);
    QObject::connect(poll, &QTimer::timeout, [poll, reconnect, screenshot] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box || box->objectName() != QLatin1String("ReconnectQuestion") || !box->isVisible())
            return;
        poll->stop();
        poll->deleteLater();
        if (!screenshot.isEmpty())
            saveScreenshot(screenshot);
        box->findChild<QAbstractButton *>(reconnect ? QStringLiteral("ReconnectButton") : QStringLiteral("CancelButton"))
            ->click();
    });
    poll->start();
}

} // namespace

class TestReconnectOffer : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();

    void decision_data();
    void decision();
    void questionBoxBeforeTheMenuAction();
    void moduleWindowsWorkAgain();

private:
    std::unique_ptr<ScratchDatabase> m_db;
    nemra::ui::ServiceDoubles m_services;
};

void TestReconnectOffer::initTestCase()
{
    m_db = std::make_unique<ScratchDatabase>(true);
    pointModuleAt(*m_db);
}

void TestReconnectOffer::cleanupTestCase()
{
    m_db.reset();
}

void TestReconnectOffer::decision_data()
{
    QTest::addColumn<bool>("lose");          // the server ends the session first
    QTest::addColumn<bool>("answer");        // the user's answer, if asked
    QTest::addColumn<bool>("refuse");        // the server refuses the new connection
    QTest::addColumn<int>("outcome");        // ReconnectOffer::Outcome
    QTest::addColumn<int>("asked");
    QTest::addColumn<bool>("connectedAfter");
    using O = ReconnectOffer::Outcome;
    QTest::newRow("connected: no question") << false << true << false << int(O::Connected) << 0 << true;
    QTest::newRow("lost, declined") << true << false << false << int(O::Declined) << 1 << false;
    QTest::newRow("lost, reconnected") << true << true << false << int(O::Reconnected) << 1 << true;
    QTest::newRow("lost, the server refuses") << true << true << true << int(O::Failed) << 1 << false;
}

void TestReconnectOffer::decision()
{
    QFETCH(bool, lose);
    QFETCH(bool, answer);
    QFETCH(bool, refuse);
    QFETCH(int, outcome);
    QFETCH(int, asked);
    QFETCH(bool, connectedAfter);

    HostSession session(settingsFor(*m_db));
    session.open();
    const nemra::db::Handle handle = session.handle();
    const QStringList state = sessionState();
    QCOMPARE(state, (QStringList{"nemra_user", "2", "DD/MM/RRRR"}));
    if (lose)
        simulateConnectionLoss(session);

    int questions = 0;
    QStringList reports;
    ReconnectOffer offer(
        session, [&] { ++questions; return answer; }, [&](const QString &m) { reports << m; });
    const QString allow = QStringLiteral("ALTER DATABASE %1 WITH ALLOW_CONNECTIONS %2").arg(m_db->name());
    PgConnection server(TestSettings::get().adminConninfo(QStringLiteral("postgres")));
    if (refuse)
        server.exec(allow.arg(QLatin1String("false")));
    const ReconnectOffer::Outcome got = offer.beforeAction();
    if (refuse)
        server.exec(allow.arg(QLatin1String("true")));

    QCOMPARE(int(got), outcome);
    QCOMPARE(questions, asked);
    QCOMPARE(session.isConnected(), connectedAfter);
    QCOMPARE(session.handle(), handle);
    if (connectedAfter) {
        QCOMPARE(sessionState(), state);  // the connect sequence ran again after a reconnection
    } else {
        QVERIFY_THROWS_EXCEPTION(nemra::db::Error, sessionState());
    }
    QCOMPARE(reports.size(), refuse ? 1 : 0);
    if (refuse) {
        QVERIFY2(reports.first().startsWith("Não foi possível reconectar ao banco de dados:\n"), qPrintable(reports.first()));
        QVERIFY2(reports.first().contains("not currently accepting connections"), qPrintable(reports.first()));
    }
    // Not connected: the next action asks again.
    const int before = questions;
    answer = true;
    offer.beforeAction();
    QCOMPARE(questions, before + (connectedAfter ? 0 : 1));
    QVERIFY(session.isConnected());
}

// The main window's menu action after a loss: the question shows over the window; "Cancelar"
// runs nothing, "Reconectar" reconnects and the action runs.
void TestReconnectOffer::questionBoxBeforeTheMenuAction()
{
    HostSession session(settingsFor(*m_db));
    session.open();
    int reports = 0;
    HostMainWindow window(QStringLiteral("teste"), [&] { ++reports; });
    ReconnectOffer offer(
        session, [&window] { return ReconnectOffer::askWithMessageBox(&window); }, [](const QString &) {});
    window.setBeforeAction(reconnectCheck(offer, window));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    window.reportAction()->trigger();
    QCOMPARE(reports, 1);  // connected: no question

    simulateConnectionLoss(session);
    answerQuestion(false);
    window.reportAction()->trigger();
    QCOMPARE(reports, 1);
    QCOMPARE(window.statusBar()->currentMessage(), QStringLiteral("Sem conexão com o banco de dados."));
    QVERIFY(!session.isConnected());

    const QString dir = qEnvironmentVariable("NEMRA_SCREENSHOT_DIR");
    answerQuestion(true, dir.isEmpty() ? QString() : QDir(dir).filePath(QStringLiteral("reconnect-offer.png")));
    window.reportAction()->trigger();
    QCOMPARE(reports, 2);
    QCOMPARE(window.statusBar()->currentMessage(), QStringLiteral("Conexão com o banco de dados restabelecida."));
    QVERIFY(session.isConnected());
}

// The module attached to the host's handle (its Data_Base): its statements fail while the
// connection is lost and run again once the host has reconnected; a report window opened
// then asks its print right on the new connection (its buttons enabled, no error).
void TestReconnectOffer::moduleWindowsWorkAgain()
{
    HostSession session(settingsFor(*m_db));
    session.open();
    session.writeHandOver();
    ModuleLoader module;
    module.load(QStringLiteral(ESTORNOS_LIBRARY));
    module.dbSync(session.handle());
    auto visible = [](const QString &name) {
        QList<QWidget *> found;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->objectName() == name && w->isVisible())
                found << w;
        return found;
    };
    auto moduleStatement = [] {  // as the module's windows send theirs
        nemra::db::Query q;
        q.setDatabaseName(QStringLiteral("Data_Base"));
        q.setSql({QStringLiteral("select NEMRA.TEM_PERMISSAO(:direito, :janela) P from dual")});
        q.paramByName(QStringLiteral("direito")).setAsString(QStringLiteral("print"));
        q.paramByName(QStringLiteral("janela")).setAsString(QStringLiteral("F_REstornoConsumoProprio"));
        q.open();
        return q.fieldByName(QStringLiteral("P"))->asInteger();
    };

    module.openReport(false);
    QCOMPARE(visible("F_REstornoConsumoProprio").size(), 1);
    QCOMPARE(moduleStatement(), 1);

    simulateConnectionLoss(session);
    QVERIFY_THROWS_EXCEPTION(nemra::db::Error, moduleStatement());  // every action fails meanwhile
    QVERIFY_THROWS_EXCEPTION(nemra::db::Error, moduleStatement());

    HostMainWindow window(QStringLiteral("teste"), [&module] { module.openReport(false); });
    ReconnectOffer offer(
        session, [&window] { return ReconnectOffer::askWithMessageBox(&window); }, [](const QString &) {});
    window.setBeforeAction(reconnectCheck(offer, window));
    window.show();
    answerQuestion(true);
    window.reportAction()->trigger();

    QCOMPARE(moduleStatement(), 1);
    const QList<QWidget *> reports = visible("F_REstornoConsumoProprio");
    QCOMPARE(reports.size(), 2);
    for (QWidget *w : reports)
        QVERIFY(w->findChild<QWidget *>(QStringLiteral("B_Visualiza"))->isEnabled());
    QVERIFY(visible("F_Erro").isEmpty());
    QCOMPARE(m_services.message.count(), 0);
    for (QWidget *w : reports)
        w->close();
    module.unload();
}

NEMRA_TEST_MAIN(TestReconnectOffer)
#include "tst_hostapp_reconnect.moc"
