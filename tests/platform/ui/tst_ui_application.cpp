// The application object inside a process that has no QApplication yet (a host without
// Qt) and inside one that has (a Qt host): it creates or reuses, and only destroys what
// it created. This executable starts without a QApplication on purpose.
#include "NemraTest.h"
#include "ui/Application.h"

#include <QApplication>
#include <QPointer>
#include <QTest>

#include <memory>
#include <stdexcept>

using nemra::ui::Application;

class TestApplication : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void createsTheQApplicationWhenThereIsNone()
    {
        QCOMPARE(QCoreApplication::instance(), nullptr);
        {
            Application app;
            QVERIFY(app.ownsQApplication());
            QVERIFY(qobject_cast<QApplication *>(QCoreApplication::instance()));
            QCOMPARE(Application::instance(), &app);
            // Widgets work: the hidden window is made on demand, once, and never shown.
            QVERIFY(!app.hasHiddenWindow());
            QWidget *hidden = app.hiddenWindow();
            QVERIFY(hidden->isWindow());
            QVERIFY(!hidden->isVisible());
            QCOMPARE(app.hiddenWindow(), hidden);
            QVERIFY(app.handle() != 0);
        }
        QCOMPARE(QCoreApplication::instance(), nullptr);
        QCOMPARE(Application::instance(), nullptr);
    }

    void reusesTheHostsQApplication()
    {
        int argc = 1;
        char arg0[] = "host";
        char *argv[] = {arg0, nullptr};
        auto host = std::make_unique<QApplication>(argc, argv);
        {
            Application app;
            QVERIFY(!app.ownsQApplication());
            QCOMPARE(QCoreApplication::instance(), host.get());
            QVERIFY_THROWS_EXCEPTION(std::logic_error, Application());
        }
        QCOMPARE(QCoreApplication::instance(), host.get());
    }

    void refusesACoreOnlyApplication()
    {
        int argc = 1;
        char arg0[] = "service";
        char *argv[] = {arg0, nullptr};
        QCoreApplication core(argc, argv);
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, Application());
        QCOMPARE(Application::instance(), nullptr);
    }
};

int main(int argc, char **argv)
{
    nemra::test::prepareEnvironment();
    TestApplication tc;
    return QTest::qExec(&tc, argc, argv);
}
#include "tst_ui_application.moc"
