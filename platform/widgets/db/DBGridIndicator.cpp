/*
 * Paints the sections of a vertical header and adds a triangle on the row that matches
 * currentRow() of the attached DBGridModel; with a model of another class the sections stay plain.
 */
#include "widgets/db/DBGridIndicator.h"

#include "widgets/db/DBGridModel.h"

#include <QPainter>
#include <QPolygon>

namespace nemra::widgets {

DBGridIndicator::DBGridIndicator(QWidget *parent)
    : QHeaderView(Qt::Vertical, parent)
{
    setFixedWidth(12);
    setMinimumSectionSize(0);
    setSectionResizeMode(QHeaderView::Fixed);
    setHighlightSections(false);
    setSectionsClickable(true);
}

void DBGridIndicator::paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const
{
    QHeaderView::paintSection(painter, rect, logicalIndex);
    const auto *grid = qobject_cast<const DBGridModel *>(model());
    if (!grid || logicalIndex != grid->currentRow())
        return;
    // The height stays between 4 and 8 pixels: a 20-pixel section gives h = 8 and w = 4, a
    // 12-pixel one h = 6 and w = 3, a 5-pixel one h = 4.
    const int h = qMax(4, qMin(rect.height() - 6, 8));
    const int w = h / 2;
    const QPoint c = rect.center();
    const QPolygon triangle({QPoint(c.x() - w / 2, c.y() - h / 2), QPoint(c.x() - w / 2, c.y() + h / 2),
                             QPoint(c.x() - w / 2 + w, c.y())});
    painter->save();
    // The style's header drawing may leave an empty clip region behind.
    painter->setClipRect(rect);
    painter->setRenderHint(QPainter::Antialiasing, false);
    painter->setPen(Qt::NoPen);
    painter->setBrush(palette().color(QPalette::WindowText));
    painter->drawPolygon(triangle);
    painter->restore();
}

} // namespace nemra::widgets
