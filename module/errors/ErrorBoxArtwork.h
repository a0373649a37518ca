#pragma once
// The pictures of the error box, drawn in code: the frame with its backdrop (Image1) and
// the symbol (Image2). Drawn once per window, at the size the window asks for.
#include <QPixmap>
#include <QRect>
#include <QSize>

namespace errors {

// Where the backdrop leaves room for the box's controls (client coordinates).
struct BoxLayout
{
    QRect symbol;   // the symbol's picture
    QRect text;     // the memo with the user's text
    QRect button;   // the OK button, drawn as a plate under the flat button
};

// The frame and backdrop of a box of `size`: a white face with a dark border, a blue band
// down the left side, the title "Mensagem" beside the symbol, rules above and below the
// text and the OK button's plate.
QPixmap boxBackdrop(const QSize &size, const BoxLayout &layout);

// The box's symbol: a red disc with a white exclamation mark, on a transparent ground.
QPixmap boxSymbol(const QSize &size);

} // namespace errors
