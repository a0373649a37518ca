#pragma once
// Common main for the Qt Test executables: offscreen platform, fixed DPI and
// Brazilian regional settings, set before the application object exists, so that
// rendering, layout and number formats are the same on every machine.
#include <QApplication>
#include <QTest>

namespace nemra::test {

// Sets the environment a QApplication reads at start-up (platform, DPI).
void prepareEnvironment();
// Settings that need the application object: default locale pt_BR, fonts.
void prepareApplication();
// After the application object is gone: waits (two seconds at most) until the process is down
// to its own thread. The thread pool Qt paints with has ended its threads by then, but a
// thread may still be on its way out, holding the last reference to its thread data; the
// exit-time leak check of a sanitized build would report that as a leak.
void awaitOtherThreads();

} // namespace nemra::test

#define NEMRA_TEST_MAIN(TestObject)                                                     \
    int main(int argc, char **argv)                                                     \
    {                                                                                   \
        int result = 0;                                                                 \
        {                                                                               \
            nemra::test::prepareEnvironment();                                          \
            QApplication app(argc, argv);                                               \
            nemra::test::prepareApplication();                                          \
            TestObject tc;                                                              \
            QTEST_SET_MAIN_SOURCE_PATH                                                  \
            result = QTest::qExec(&tc, argc, argv);                                     \
        }                                                                               \
        nemra::test::awaitOtherThreads();                                               \
        return result;                                                                  \
    }
