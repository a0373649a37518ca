#include "Band.h"

#include "DBCalc.h"
#include "DBText.h"
#include "Image.h"
#include "Label.h"
#include "Line.h"
#include "Shape.h"

namespace nemra::report {

Band::Band(Type type, QObject *parent, Group *group)
    : QObject(parent)
    , m_type(type)
    , m_group(group)
{
}

Band::~Band()
{
    // Children are deleted by QObject after this destructor; they must not call back.
    for (ReportElement *e : std::as_const(m_elements))
        e->m_band = nullptr;
}

void Band::attach(ReportElement *e)
{
    m_elements.append(e);
}

void Band::detach(ReportElement *e)
{
    m_elements.removeOne(e);
}

Label *Band::addLabel(const QString &name, const QString &caption, double left, double top, const QFont &font,
                      Qt::Alignment alignment, double width)
{
    auto *l = new Label(this, caption);
    l->setObjectName(name);
    l->setFont(font);
    l->setAlignment(alignment);
    l->setGeometry(left, top, width, 0);
    return l;
}

DBText *Band::addDBText(const QString &name, const QString &field, double left, double top, double width,
                        const QFont &font, Qt::Alignment alignment, const QString &mask)
{
    auto *t = new DBText(this, field);
    t->setObjectName(name);
    t->setFont(font);
    t->setAlignment(alignment);
    t->setDisplayFormat(mask);
    t->setGeometry(left, top, width, 0);
    return t;
}

DBCalc *Band::addDBCalc(const QString &name, const QString &field, double left, double top, double width,
                        const QFont &font, Qt::Alignment alignment, const QString &mask, Group *resetGroup)
{
    auto *c = new DBCalc(this, field);
    c->setObjectName(name);
    c->setFont(font);
    c->setAlignment(alignment);
    c->setDisplayFormat(mask);
    c->setResetGroup(resetGroup);
    c->setGeometry(left, top, width, 0);
    return c;
}

SystemVariable *Band::addSystemVariable(const QString &name, SystemVariable::Variable variable, double left,
                                        double top, double width, const QFont &font, Qt::Alignment alignment,
                                        const QString &mask)
{
    auto *v = new SystemVariable(this, variable);
    v->setObjectName(name);
    v->setFont(font);
    v->setAlignment(alignment);
    if (!mask.isEmpty())
        v->setDisplayFormat(mask);
    v->setGeometry(left, top, width, 0);
    return v;
}

Image *Band::addImage(const QString &name, double left, double top, double width, double height)
{
    auto *i = new Image(this);
    i->setObjectName(name);
    i->setGeometry(left, top, width, height);
    return i;
}

Shape *Band::addShape(const QString &name, double left, double top, double width, double height,
                      const QColor &fill, double outlinePt)
{
    auto *s = new Shape(this);
    s->setObjectName(name);
    s->setBrushColor(fill);
    s->setPenWeight(outlinePt);
    s->setGeometry(left, top, width, height);
    return s;
}

Line *Band::addLine(const QString &name, double left, double top, double length, Qt::Orientation orientation,
                    double weightPt)
{
    auto *l = new Line(this, orientation);
    l->setObjectName(name);
    l->setWeight(weightPt);
    if (orientation == Qt::Horizontal)
        l->setGeometry(left, top, length, 0);
    else
        l->setGeometry(left, top, 0, length);
    return l;
}

} // namespace nemra::report
