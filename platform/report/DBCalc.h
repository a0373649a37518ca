#pragma once
#include "Group.h"
#include "TextElement.h"

#include <QPointer>

namespace nemra::report {

// A sum of a numeric field over the rows read since its reset point: the start of the
// report, or each break of its reset group (and so each break of a group outside it).
// Null values count as zero. Printed with its display mask.
class DBCalc : public TextElement
{
    Q_OBJECT
public:
    explicit DBCalc(Band *band, const QString &dataField = {});
    Kind kind() const override { return Kind::DBCalc; }

    QString dataField() const { return m_dataField; }
    void setDataField(const QString &field) { m_dataField = field; }
    QString displayFormat() const { return m_displayFormat; }
    void setDisplayFormat(const QString &mask) { m_displayFormat = mask; }
    Group *resetGroup() const { return m_resetGroup; }
    void setResetGroup(Group *group) { m_resetGroup = group; }

private:
    QString m_dataField;
    QString m_displayFormat;
    QPointer<Group> m_resetGroup;
};

} // namespace nemra::report
