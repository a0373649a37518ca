#pragma once
#include "Group.h"
#include "TextElement.h"

#include <QPointer>

namespace nemra::report {

// A data field: the current row's value of a field, formatted with its display mask
// (DisplayFormat), in a box of fixed width.
//
// With elide on, a text that does not fit is cut with an ellipsis ("CONSUMO P…") rather
// than run into the next column. It may first run `overflow` millimetres past its box on
// the side its alignment does not anchor (free room beside the column). Numbers are never
// cut: a cut figure would be a wrong figure.
//
// With suppressRepeatedValues the value is left blank while it repeats on the following
// rows; it prints again when it changes, at each break of the suppress-reset group (and so
// of any group outside it), and, with reprintOnNewPage, on the first detail row of a page.
class DBText : public TextElement
{
    Q_OBJECT
public:
    explicit DBText(Band *band, const QString &dataField = {});
    Kind kind() const override { return Kind::DBText; }

    QString dataField() const { return m_dataField; }
    void setDataField(const QString &field) { m_dataField = field; }
    QString displayFormat() const { return m_displayFormat; }
    void setDisplayFormat(const QString &mask) { m_displayFormat = mask; }

    bool elide() const { return m_elide; }
    double elideOverflow() const { return m_elideOverflow; }
    void setElide(bool on, double overflowMm = 0)
    {
        m_elide = on;
        m_elideOverflow = overflowMm;
    }

    bool suppressRepeatedValues() const { return m_suppressRepeated; }
    void setSuppressRepeatedValues(bool on) { m_suppressRepeated = on; }
    Group *suppressResetGroup() const { return m_suppressResetGroup; }
    void setSuppressResetGroup(Group *group) { m_suppressResetGroup = group; }
    bool reprintOnNewPage() const { return m_reprintOnNewPage; }
    void setReprintOnNewPage(bool on) { m_reprintOnNewPage = on; }

private:
    QString m_dataField;
    QString m_displayFormat;
    bool m_elide = false;
    double m_elideOverflow = 0;
    bool m_suppressRepeated = false;
    QPointer<Group> m_suppressResetGroup;
    bool m_reprintOnNewPage = true;
};

} // namespace nemra::report
