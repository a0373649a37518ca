#pragma once
#include <QStyledItemDelegate>

namespace nemra::widgets {

class DBGrid;

// Paints the cells of a DBGrid: the grid's colour hook (text and background per cell),
// check boxes centred in their cell, and column and row lines as the grid's options ask.
// A click on a centred check box, or Space on it, toggles it.
class DBGridDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    explicit DBGridDelegate(DBGrid *grid);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    // Where the check box of a check-box cell is drawn.
    QRect checkRect(const QStyleOptionViewItem &option) const;

protected:
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;

private:
    DBGrid *m_grid;
};

} // namespace nemra::widgets
