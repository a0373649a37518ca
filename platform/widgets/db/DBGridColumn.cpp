/*
 * Stores one column's settings and announces real changes. A setter compares first and returns
 * silently when nothing differs; otherwise it stores the value before emitting, so a directly
 * connected slot reads the new state.
 */
#include "widgets/db/DBGridColumn.h"

namespace nemra::widgets {

DBGridColumn::DBGridColumn(const QString &fieldName, QObject *parent)
    : QObject(parent), m_fieldName(fieldName)
{
}

void DBGridColumn::setFieldName(const QString &name)
{
    if (name == m_fieldName)
        return;
    m_fieldName = name;
    Q_EMIT bindingChanged();
    // Needed as well as bindingChanged(): while no caption is set, the title is the field name and
    // changes with it.
    Q_EMIT changed();
}

void DBGridColumn::setCaption(const QString &caption)
{
    // The flag is tested too, so a first call with an empty caption still replaces the field name
    // as title.
    if (m_captionSet && caption == m_caption)
        return;
    m_caption = caption;
    m_captionSet = true;
    Q_EMIT changed();
}

void DBGridColumn::setWidth(int width)
{
    // Negative widths collapse to -1 before the comparison: -5 on an unset column changes nothing,
    // while 0 is kept as a width.
    width = width < 0 ? -1 : width;
    if (width == m_width)
        return;
    m_width = width;
    Q_EMIT changed();
}

void DBGridColumn::setVisible(bool visible)
{
    if (visible == m_visible)
        return;
    m_visible = visible;
    Q_EMIT changed();
}

void DBGridColumn::setReadOnly(bool readOnly)
{
    if (readOnly == m_readOnly)
        return;
    m_readOnly = readOnly;
    Q_EMIT changed();
}

void DBGridColumn::setHeaderAlignment(Qt::Alignment alignment)
{
    if (alignment == m_headerAlignment)
        return;
    m_headerAlignment = alignment;
    Q_EMIT changed();
}

void DBGridColumn::setAlignment(Qt::Alignment alignment)
{
    // A first call with the default left alignment must still pass, because it turns
    // hasAlignment() on.
    if (m_alignmentSet && alignment == m_alignment)
        return;
    m_alignment = alignment;
    m_alignmentSet = true;
    Q_EMIT changed();
}

void DBGridColumn::setDisplayFormat(const QString &mask)
{
    if (mask == m_displayFormat)
        return;
    m_displayFormat = mask;
    Q_EMIT changed();
}

void DBGridColumn::setKind(Kind kind)
{
    if (kind == m_kind)
        return;
    m_kind = kind;
    Q_EMIT changed();
}

void DBGridColumn::setCheckValues(const QString &checked, const QString &unchecked)
{
    if (checked == m_checkedValue && unchecked == m_uncheckedValue)
        return;
    m_checkedValue = checked;
    m_uncheckedValue = unchecked;
    Q_EMIT changed();
}

void DBGridColumn::setSummary(Summary summary, const QString &format)
{
    if (summary == m_summary && format == m_summaryFormat)
        return;
    m_summary = summary;
    m_summaryFormat = format;
    Q_EMIT changed();
}

} // namespace nemra::widgets
