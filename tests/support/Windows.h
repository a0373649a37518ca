#pragma once
// Window helpers of the widget tests.
#include <QApplication>
#include <QTest>
#include <QWidget>

namespace nemra::test {

// Shows the window, makes it the active one and waits until the platform agrees, so that
// key events reach its focused control. Call inside a test function (it uses QVERIFY).
inline void showActive(QWidget &window)
{
    window.show();
    QApplication::setActiveWindow(&window);
    QVERIFY(QTest::qWaitForWindowActive(&window));
}

} // namespace nemra::test
