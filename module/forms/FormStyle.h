#pragma once
// What the base windows share: the white tool-bar strip at the top, the fonts and colours
// of the window and its buttons, the border kinds and the Enter-key navigation.
#include <QChar>
#include <QColor>
#include <QFrame>
#include <QToolBar>
#include <QWidget>

namespace nemra::ui {
class Form;
}
namespace nemra::widgets {
class SpeedButton;
}

namespace forms {

// The strip: Panel_ToolBar (37 px, white) holding Panel_TopToolBar (5 px white strip at the
// top), ToolBar1 (30 px from 5 px down, white, not flat) and Bevel_Panel (3 px line at the
// bottom). Built into `form` above a client area, which derived windows fill.
struct ToolBarStrip
{
    QWidget *panel = nullptr;
    QWidget *topStrip = nullptr;
    QToolBar *toolBar = nullptr;
    QFrame *bevel = nullptr;
    QWidget *clientArea = nullptr;
};
ToolBarStrip buildToolBarStrip(QWidget *form);

// Navy, the colour of the tool-bar buttons' captions.
inline QColor navy() { return QColor(0, 0, 128); }

// The window font: a sans font at 8 pt, in `textColour`.
void applyWindowFont(QWidget *form, const QColor &textColour);
// Flat speed button with a bold navy 8 pt caption, fixed size, hint shown.
void styleSpeedButton(nemra::widgets::SpeedButton *button, int width, int height);

enum class Border { FixedSingle, Sizeable };
// Title-bar buttons: the system menu (close), and minimise when asked.
void applyBorderIcons(QWidget *form, bool minimise, bool maximise = false);
// Client size and whether the user may resize the window.
void setClientSize(QWidget *form, Border border, int width, int height);

// Enter navigation of the base windows' FormKeyPress. Only Enter (13) is handled:
// - in a data grid (an item view, or an editor inside one) the next column is selected,
//   or the first after the last; the key stays, so the grid receives it too;
// - in a multi-line editor, when `multiLineExempt`, nothing happens (the editor gets a
//   new line);
// - anywhere else the key is cleared and the focus moves to the next control.
void enterNavigation(nemra::ui::Form *form, QChar &key, bool multiLineExempt);

} // namespace forms
