#pragma once
#include "ui/Events.h"

#include <QGroupBox>
#include <QList>
#include <QStringList>

class QButtonGroup;
class QGridLayout;
class QRadioButton;

namespace nemra::widgets {

// A captioned group of radio buttons, one per item, laid out in `columns` columns
// (filled top to bottom, then left to right). itemIndex is the checked item, -1 for none.
class RadioGroup : public QGroupBox
{
    Q_OBJECT
public:
    explicit RadioGroup(QWidget *parent = nullptr);

    QString caption() const { return title(); }
    void setCaption(const QString &caption) { setTitle(caption); }

    QStringList items() const { return m_items; }
    // Replaces the buttons; the checked index is kept when still valid, else -1.
    void setItems(const QStringList &items);
    int columns() const { return m_columns; }
    void setColumns(int columns);

    int itemIndex() const { return m_index; }
    // -1 or an index out of range unchecks every button.
    void setItemIndex(int index);

    // The button of item `index`, or nullptr.
    QRadioButton *button(int index) const;

    // Raised when the checked item changes (by the user or by setItemIndex()).
    ui::NotifyEvent onChange() const { return m_onChange; }
    void setOnChange(ui::NotifyEvent handler) { m_onChange = std::move(handler); }
    // Raised when the user clicks an item.
    ui::NotifyEvent onClick() const { return m_onClick; }
    void setOnClick(ui::NotifyEvent handler) { m_onClick = std::move(handler); }

private:
    void rebuild();
    void arrange();
    void userClicked(int index);

    QStringList m_items;
    int m_columns = 1;
    int m_index = -1;
    QList<QRadioButton *> m_buttons;
    QButtonGroup *m_group;
    QGridLayout *m_layout;
    ui::NotifyEvent m_onChange;
    ui::NotifyEvent m_onClick;
};

} // namespace nemra::widgets
