/*
 * Draws grid cells and toggles check boxes. Painting starts from the style option filled from the
 * model, lets the grid's colour hook override it, has the style draw the cell, and puts the grid
 * lines on top. Mouse and key events on check-box cells go through the same box rectangle and are
 * written back through the model's check state role.
 */
#include "widgets/db/DBGridDelegate.h"

#include "widgets/db/DBGrid.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace nemra::widgets {

DBGridDelegate::DBGridDelegate(DBGrid *grid)
    : QStyledItemDelegate(grid), m_grid(grid)
{
}

// Shared by paint() and editorEvent(), so the clickable area is exactly the box drawn. The size
// comes from the widget's style: a 16 by 16 indicator in a cell 80 wide and 20 high starts 32
// pixels in and 2 down.
QRect DBGridDelegate::checkRect(const QStyleOptionViewItem &option) const
{
    const QStyle *style = option.widget ? option.widget->style() : QApplication::style();
    const int w = style->pixelMetric(QStyle::PM_IndicatorWidth, &option, option.widget);
    const int h = style->pixelMetric(QStyle::PM_IndicatorHeight, &option, option.widget);
    return QStyle::alignedRect(option.direction, Qt::AlignCenter, QSize(w, h), option.rect);
}

void DBGridDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    const bool selected = opt.state & QStyle::State_Selected;
    const DBGridCellColors colors = m_grid->cellColors(index.row(), index.column(), selected);
    if (colors.background.isValid()) {
        // The hook's background replaces the selection's.
        opt.backgroundBrush = colors.background;
        // With the selected state left on, the style would paint its highlight instead of the
        // hook's brush.
        opt.state &= ~QStyle::State_Selected;
    }
    if (colors.text.isValid()) {
        // Both roles are set because the style takes HighlightedText for a selected cell and Text
        // otherwise.
        opt.palette.setColor(QPalette::Text, colors.text);
        opt.palette.setColor(QPalette::HighlightedText, colors.text);
    }

    const QWidget *widget = opt.widget;
    QStyle *style = widget ? widget->style() : QApplication::style();
    const DBGridColumn *column = m_grid->column(index.column());
    if (column && column->kind() == DBGridColumn::Kind::CheckBox) {
        QStyleOptionViewItem cell = opt;
        // The cell is drawn first without its own indicator and text, leaving background and
        // focus; the centred box then goes over it.
        cell.features &= ~QStyleOptionViewItem::HasCheckIndicator;
        cell.text.clear();
        style->drawControl(QStyle::CE_ItemViewItem, &cell, painter, widget);
        QStyleOptionViewItem check = opt;
        check.rect = checkRect(opt);
        check.state &= ~QStyle::State_HasFocus;
        // Anything but Checked, a partial state included, is drawn as off.
        check.state |= opt.checkState == Qt::Checked ? QStyle::State_On : QStyle::State_Off;
        if (!(index.flags() & Qt::ItemIsUserCheckable))
            check.state &= ~QStyle::State_Enabled;
        style->drawPrimitive(QStyle::PE_IndicatorItemViewItemCheck, &check, painter, widget);
    } else {
        style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);
    }

    const DBGrid::Options options = m_grid->options();
    if (options & (DBGrid::Option::ColumnLines | DBGrid::Option::RowLines)) {
        const QColor line = QColor::fromRgba(uint(style->styleHint(QStyle::SH_Table_GridLineColor, &opt, widget)));
        painter->save();
        painter->setPen(line);
        // The lines take the cell's own last pixel column and row, so they must come after the
        // cell: one at x 0 and 80 wide has its line at x 79.
        const QRect r = opt.rect;
        if (options & DBGrid::Option::ColumnLines)
            painter->drawLine(r.topRight(), r.bottomRight());
        if (options & DBGrid::Option::RowLines)
            painter->drawLine(r.bottomLeft(), r.bottomRight());
        painter->restore();
    }
}

bool DBGridDelegate::editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                                 const QModelIndex &index)
{
    const DBGridColumn *column = m_grid->column(index.column());
    if (!column || column->kind() != DBGridColumn::Kind::CheckBox)
        return QStyledItemDelegate::editorEvent(event, model, option, index);
    const Qt::ItemFlags flags = model->flags(index);
    // Returning false leaves the value untouched for cells the model does not let the user tick.
    if (!(flags & Qt::ItemIsUserCheckable) || !(flags & Qt::ItemIsEnabled))
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseButtonRelease: {
        const auto *me = static_cast<QMouseEvent *>(event);
        if (me->button() != Qt::LeftButton || !checkRect(option).contains(me->position().toPoint()))
            return false;
        // Returning true marks the press as handled, so the view does not go on to open an editor
        // for it.
        if (event->type() != QEvent::MouseButtonRelease)
            return true;  // the toggle comes with the release
        break;
    }
    case QEvent::KeyPress: {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key != Qt::Key_Space && key != Qt::Key_Select)
            return false;
        break;
    }
    default:
        return false;
    }
    const bool checked = index.data(Qt::CheckStateRole).toInt() == Qt::Checked;
    // The new state is the opposite of the one read just before, and the model's answer is passed
    // on, so a refused write counts as not handled.
    return model->setData(index, checked ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
}

} // namespace nemra::widgets
