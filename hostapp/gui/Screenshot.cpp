/*
 * Composes one picture from the visible top-level windows, painting each at its place over a plain
 * background, and saves it to a file.
 */
#include "Screenshot.h"

#include <QApplication>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QWidget>

#include <algorithm>

bool saveScreenshot(const QString &file)
{
    QList<QWidget *> windows;
    QRect area;
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (!w->isVisible() || w->testAttribute(Qt::WA_DontShowOnScreen))
            continue;
        windows.append(w);
        area |= w->frameGeometry();
    }
    if (windows.isEmpty())
        return false;
    // The picture covers at least the primary screen. Its corner may be negative: with area
    // starting at x = -100, a window at x = 20 is painted at 120.
    if (QScreen *screen = QGuiApplication::primaryScreen())
        area |= screen->geometry();

    QImage picture(area.size(), QImage::Format_RGB32);
    picture.fill(QColor(0x3a, 0x6e, 0xa5));
    QPainter painter(&picture);
    // The main window at the bottom, dialogs over it, the active one on top.
    std::stable_partition(windows.begin(), windows.end(),
                          [](QWidget *w) { return w->inherits("QMainWindow"); });
    QWidget *active = QApplication::activeWindow();
    windows.removeAll(active);
    if (active && active->isVisible())
        windows.append(active);
    // grab() renders a widget without its frame, hence geometry() here and not frameGeometry().
    for (QWidget *w : windows)
        painter.drawPixmap(w->geometry().topLeft() - area.topLeft(), w->grab());
    painter.end();
    return picture.save(file);
}
