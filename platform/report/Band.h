#pragma once
#include "SystemVariable.h"

#include <QColor>
#include <QFont>
#include <QList>
#include <QObject>

namespace nemra::report {

class DBCalc;
class DBText;
class Group;
class Image;
class Label;
class Line;
class ReportElement;
class Shape;

// A horizontal strip of a report printed as a unit: the page header and footer on every
// page, the detail once per row, the summary after the last row, a group's header and
// footer around each of its runs of rows. Elements print in the order they were added.
//
// Height: a band is its design height, grown by as much as its tallest word-wrapped
// element grew. A band of dynamic height instead follows its visible content: it ends
// below its lowest visible element (as grown) with the same margin its design leaves under
// its lowest element, so hidden elements at the bottom give their space back.
//
// beforePrint is emitted each time the band is about to print (for a group header, with the
// data source on the group's first row), so its owner can change texts and visibility.
class Band : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool visible READ isVisible WRITE setVisible)
    Q_PROPERTY(double height READ height WRITE setHeight)
public:
    enum class Type { PageHeader, Detail, PageFooter, Summary, GroupHeader, GroupFooter };
    enum class PrintHeight { Static, Dynamic };

    Band(Type type, QObject *parent, Group *group = nullptr);
    ~Band() override;

    Type type() const { return m_type; }
    // The group a group header or footer belongs to.
    Group *group() const { return m_group; }

    double height() const { return m_height; }
    void setHeight(double mm) { m_height = mm; }
    bool isVisible() const { return m_visible; }
    void setVisible(bool on) { m_visible = on; }
    PrintHeight printHeight() const { return m_printHeight; }
    void setPrintHeight(PrintHeight h) { m_printHeight = h; }

    const QList<ReportElement *> &elements() const { return m_elements; }

    // Builders: each element gets the component name and the given geometry (millimetres).
    Label *addLabel(const QString &name, const QString &caption, double left, double top, const QFont &font,
                    Qt::Alignment alignment = Qt::AlignLeft, double width = 0);
    DBText *addDBText(const QString &name, const QString &field, double left, double top, double width,
                      const QFont &font, Qt::Alignment alignment = Qt::AlignLeft, const QString &mask = {});
    DBCalc *addDBCalc(const QString &name, const QString &field, double left, double top, double width,
                      const QFont &font, Qt::Alignment alignment = Qt::AlignRight, const QString &mask = {},
                      Group *resetGroup = nullptr);
    SystemVariable *addSystemVariable(const QString &name, SystemVariable::Variable variable, double left,
                                      double top, double width, const QFont &font,
                                      Qt::Alignment alignment = Qt::AlignLeft, const QString &mask = {});
    Image *addImage(const QString &name, double left, double top, double width, double height);
    Shape *addShape(const QString &name, double left, double top, double width, double height,
                    const QColor &fill, double outlinePt = 0);
    Line *addLine(const QString &name, double left, double top, double length,
                  Qt::Orientation orientation = Qt::Horizontal, double weightPt = 0.75);

Q_SIGNALS:
    void beforePrint();

private:
    friend class ReportElement;
    void attach(ReportElement *e);
    void detach(ReportElement *e);

    Type m_type;
    Group *m_group;
    double m_height = 0;
    bool m_visible = true;
    PrintHeight m_printHeight = PrintHeight::Static;
    QList<ReportElement *> m_elements;
};

} // namespace nemra::report
