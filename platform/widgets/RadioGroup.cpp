/*
 * Keeps one radio button per item in step with m_index; a button's id in the group is its item
 * index. User clicks arrive through idClicked, which setChecked() does not raise, so
 * setItemIndex() fires onChange alone, while a click fires onClick too.
 */
#include "widgets/RadioGroup.h"

#include "ui/Dispatch.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QRadioButton>

namespace nemra::widgets {

RadioGroup::RadioGroup(QWidget *parent)
    : QGroupBox(parent)
    , m_group(new QButtonGroup(this))
    , m_layout(new QGridLayout(this))
{
    connect(m_group, &QButtonGroup::idClicked, this, &RadioGroup::userClicked);
}

void RadioGroup::setItems(const QStringList &items)
{
    m_items = items;
    rebuild();
}

void RadioGroup::setColumns(int columns)
{
    m_columns = qMax(1, columns);
    arrange();
}

void RadioGroup::rebuild()
{
    qDeleteAll(m_buttons);
    m_buttons.clear();
    for (int i = 0; i < m_items.size(); ++i) {
        auto *button = new QRadioButton(m_items.at(i), this);
        m_group->addButton(button, i);
        m_buttons.append(button);
    }
    arrange();
    const int previous = m_index;
    // With item 3 checked, a new list of five items keeps it silently; a list of two gives -1 and
    // fires onChange.
    m_index = previous < m_items.size() ? previous : -1;
    if (m_index >= 0)
        m_buttons.at(m_index)->setChecked(true);
    if (m_index != previous)
        ui::fire(m_onChange, this);
}

void RadioGroup::arrange()
{
    for (QRadioButton *button : std::as_const(m_buttons))
        m_layout->removeWidget(button);
    const int count = int(m_buttons.size());
    // Rounds up: 7 items in 3 columns give (7 + 2) / 3 = 3 per column, so item 4 lands in row 1,
    // column 1.
    const int perColumn = qMax(1, (count + m_columns - 1) / m_columns);
    for (int i = 0; i < count; ++i)
        m_layout->addWidget(m_buttons.at(i), i % perColumn, i / perColumn);
}

void RadioGroup::setItemIndex(int index)
{
    if (index < 0 || index >= m_buttons.size())
        index = -1;
    const bool changed = index != m_index;
    m_index = index;
    if (index >= 0) {
        m_buttons.at(index)->setChecked(true);
    } else {
        // An exclusive group refuses to uncheck its checked button, so exclusivity is lifted for
        // the loop.
        m_group->setExclusive(false);
        for (QRadioButton *button : std::as_const(m_buttons))
            button->setChecked(false);
        m_group->setExclusive(true);
    }
    if (changed)
        ui::fire(m_onChange, this);
}

QRadioButton *RadioGroup::button(int index) const
{
    return index >= 0 && index < m_buttons.size() ? m_buttons.at(index) : nullptr;
}

void RadioGroup::userClicked(int index)
{
    // Clicking the item that is already checked raises onClick alone.
    if (index != m_index) {
        m_index = index;
        ui::fire(m_onChange, this);
    }
    ui::fire(m_onClick, this);
}

} // namespace nemra::widgets
