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

} // namespace nemra::test

#define NEMRA_TEST_MAIN(TestObject)                                                     \
    int main(int argc, char **argv)                                                     \
    {                                                                                   \
        nemra::test::prepareEnvironment();                                              \
        QApplication app(argc, argv);                                                   \
        nemra::test::prepareApplication();                                              \
        TestObject tc;                                                                  \
        QTEST_SET_MAIN_SOURCE_PATH                                                      \
        return QTest::qExec(&tc, argc, argv);                                           \
    }
