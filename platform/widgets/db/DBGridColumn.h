#pragma once
#include <QObject>
#include <QString>

namespace nemra::widgets {

// One column of a data grid: the field it shows, how its title and cells look, whether
// it can be edited, and the summary its footer cell shows. Columns are children of the
// grid's model, so a window finds a named column with findChild.
//
// A column whose field is missing from the open query (or that has no field) shows
// empty cells. A check-box column shows the field as ticked when its text equals
// checkedValue ("1"); ticking writes checkedValue, unticking uncheckedValue ("0"),
// converted to the field's type (so a number field receives 1 or 0).
class DBGridColumn : public QObject
{
    Q_OBJECT
public:
    enum class Kind { Text, CheckBox };
    // What the footer cell of the column shows. Count is the number of rows; the others
    // fold the field's non-null numbers.
    enum class Summary { None, Count, Sum, Min, Max, Average };

    explicit DBGridColumn(const QString &fieldName = QString(), QObject *parent = nullptr);

    QString fieldName() const { return m_fieldName; }
    void setFieldName(const QString &name);

    // The title; the field name until a caption is set (an empty caption stays empty).
    QString caption() const { return m_captionSet ? m_caption : m_fieldName; }
    void setCaption(const QString &caption);

    // Width in pixels; -1 leaves it to the grid.
    int width() const { return m_width; }
    void setWidth(int width);
    bool isVisible() const { return m_visible; }
    void setVisible(bool visible);
    bool isReadOnly() const { return m_readOnly; }
    void setReadOnly(bool readOnly);

    Qt::Alignment headerAlignment() const { return m_headerAlignment; }
    void setHeaderAlignment(Qt::Alignment alignment);
    // Cell alignment; when never set, numbers go right and everything else left.
    Qt::Alignment alignment() const { return m_alignment; }
    bool hasAlignment() const { return m_alignmentSet; }
    void setAlignment(Qt::Alignment alignment);

    // Number mask for the cells (as the report masks: "#,##0.00"); empty: the field's text.
    QString displayFormat() const { return m_displayFormat; }
    void setDisplayFormat(const QString &mask);

    Kind kind() const { return m_kind; }
    void setKind(Kind kind);
    QString checkedValue() const { return m_checkedValue; }
    QString uncheckedValue() const { return m_uncheckedValue; }
    void setCheckValues(const QString &checked, const QString &unchecked);

    Summary summary() const { return m_summary; }
    // Number mask of the footer text, e.g. "Total:,0" (Total: and the count with thousands
    // separators); empty: the plain number.
    QString summaryFormat() const { return m_summaryFormat; }
    void setSummary(Summary summary, const QString &format = QString());

Q_SIGNALS:
    // The field binding changed (the cells show other data).
    void bindingChanged();
    // Anything that changes how the column looks (title, width, visibility, alignment, kind,
    // summary).
    void changed();

private:
    QString m_fieldName;
    QString m_caption;
    bool m_captionSet = false;
    int m_width = -1;
    bool m_visible = true;
    bool m_readOnly = false;
    Qt::Alignment m_headerAlignment = Qt::AlignLeft | Qt::AlignVCenter;
    Qt::Alignment m_alignment = Qt::AlignLeft | Qt::AlignVCenter;
    bool m_alignmentSet = false;
    QString m_displayFormat;
    Kind m_kind = Kind::Text;
    QString m_checkedValue = QStringLiteral("1");
    QString m_uncheckedValue = QStringLiteral("0");
    Summary m_summary = Summary::None;
    QString m_summaryFormat;
};

} // namespace nemra::widgets
