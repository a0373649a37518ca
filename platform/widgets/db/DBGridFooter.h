#pragma once
#include <QWidget>

namespace nemra::widgets {

class DBGrid;

// The footer row of a DBGrid: under each column that has a summary, a sunken cell with the
// summary's text; cells line up with the columns and scroll with them.
class DBGridFooter : public QWidget
{
    Q_OBJECT
public:
    explicit DBGridFooter(DBGrid *grid);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }
    // The rectangle of a column's footer cell in this widget (empty when not on screen).
    QRect cellRect(int column) const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int viewportLeft() const;

    DBGrid *m_grid;
};

} // namespace nemra::widgets
