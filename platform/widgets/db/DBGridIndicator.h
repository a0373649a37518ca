#pragma once
#include <QHeaderView>

namespace nemra::widgets {

// The row indicator of a DBGrid: a narrow vertical header, no text, with a triangle at
// the query's current row.
class DBGridIndicator : public QHeaderView
{
    Q_OBJECT
public:
    explicit DBGridIndicator(QWidget *parent = nullptr);

protected:
    void paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const override;
};

} // namespace nemra::widgets
