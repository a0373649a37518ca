#pragma once
// Drives windows that run modally inside the call under test: polls until the window is
// visible, then runs the test's step once (inspect, press keys, close).
#include <QApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>

namespace nemra::test {

class WhenShown
{
public:
    // `window` is asked again at each poll (module-wide references change as windows come
    // and go); `step` runs the first time it answers a visible window.
    WhenShown(std::function<QWidget *()> window, std::function<void(QWidget *)> step)
        : m_window(std::move(window)), m_step(std::move(step))
    {
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            QWidget *w = m_window();
            if (!w || !w->isVisible())
                return;
            m_timer.stop();
            ++m_runs;
            m_step(w);
        });
        m_timer.start();
    }
    ~WhenShown() { m_timer.stop(); }

    // How many times the step ran (0 or 1).
    int runs() const { return m_runs; }
    void stop() { m_timer.stop(); }

private:
    std::function<QWidget *()> m_window;
    std::function<void(QWidget *)> m_step;
    QTimer m_timer;
    int m_runs = 0;
};

// Counts the times a widget is shown.
class ShowCounter : public QObject
{
public:
    explicit ShowCounter(QWidget *w) { w->installEventFilter(this); }
    int shows = 0;
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Show)
            ++shows;
        return false;
    }
};

} // namespace nemra::test
