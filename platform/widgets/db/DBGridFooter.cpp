/*
 * Paints summary cells aligned with the grid's columns. Positions are read from the view's header
 * at each paint, so resizing, moving or scrolling columns needs only a repaint here, while the
 * texts come from the model.
 */
#include "widgets/db/DBGridFooter.h"

#include "widgets/db/DBGrid.h"
#include "widgets/db/DBGridModel.h"

#include <QHeaderView>
#include <QPainter>
#include <QTableView>
#include <qdrawutil.h>

namespace nemra::widgets {

DBGridFooter::DBGridFooter(DBGrid *grid)
    : QWidget(grid), m_grid(grid)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

QSize DBGridFooter::sizeHint() const
{
    // Of the 8 extra pixels, the cell's margin and the panel's inset take 4, leaving the text its
    // font height plus 4.
    return QSize(100, fontMetrics().height() + 8);
}

int DBGridFooter::viewportLeft() const
{
    const QTableView *view = m_grid->view();
    // Goes through grid coordinates, which x() also uses as the footer is the grid's child: a
    // viewport at 21 and a footer at 1 give 20.
    return view->mapTo(m_grid, view->viewport()->geometry().topLeft()).x() - x();
}

QRect DBGridFooter::cellRect(int column) const
{
    const QHeaderView *header = m_grid->view()->horizontalHeader();
    if (column < 0 || column >= header->count() || header->isSectionHidden(column))
        return QRect();
    const int left = viewportLeft();
    // The header position already includes scrolling: with the viewport at 20, a section at 100
    // scrolled by 50 starts at 70.
    const int x = left + header->sectionViewportPosition(column);
    const QRect cell(x, 1, header->sectionSize(column), height() - 2);
    const QRect visible(left, 0, m_grid->view()->viewport()->width(), height());
    return cell.intersected(visible);
}

void DBGridFooter::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), palette().window());
    const DBGridModel *model = m_grid->model();
    const int left = viewportLeft();
    // Cells are drawn at full size and clipped, so a partly scrolled column is cut at the
    // viewport's edge instead of having its text squeezed.
    p.setClipRect(QRect(left, 0, m_grid->view()->viewport()->width(), height()));
    for (int column = 0; column < model->columnCount(); ++column) {
        const DBGridColumn *c = model->column(column);
        if (c->summary() == DBGridColumn::Summary::None)
            continue;
        const QHeaderView *header = m_grid->view()->horizontalHeader();
        if (header->isSectionHidden(column))
            continue;
        const QRect cell(left + header->sectionViewportPosition(column), 1, header->sectionSize(column), height() - 2);
        const QRect box = cell.adjusted(1, 1, -1, -1);
        qDrawShadePanel(&p, box, palette(), true, 1);
        const QRect textRect = box.adjusted(3, 0, -3, 0);
        const Qt::Alignment align = c->hasAlignment() ? (c->alignment() & Qt::AlignHorizontal_Mask) : Qt::AlignLeft;
        p.setPen(palette().color(QPalette::WindowText));
        p.drawText(textRect, int(align | Qt::AlignVCenter),
                   fontMetrics().elidedText(model->summaryText(column), Qt::ElideRight, textRect.width()));
    }
}

} // namespace nemra::widgets
