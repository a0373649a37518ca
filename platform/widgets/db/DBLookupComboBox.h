#pragma once
#include "ui/Events.h"

#include <QComboBox>
#include <QVariant>

namespace nemra::db {
class Query;
}

namespace nemra::widgets {

class DBGridModel;

// A drop-down list of the rows of a query (its list source), showing one field (the list
// field) and standing for another (the key field). The rows are read from the query's
// cache, never copied.
//
// keyValue() is the key of the row shown. Setting a key selects the row that has it; keys
// compare as numbers when the key field is a number (1, "1" and "01" find 1) and as text
// otherwise ("00" finds only "00"). A key that no row has clears the selection and the key.
// While the list query is closed the box shows nothing but keeps its key; when the query
// opens again the key's row is selected, or the key is cleared when no row has it any more.
// keyValue() gives the field's own value: a double for a number field, the text otherwise.
//
// OnChange (run through ui::dispatch) and keyEdited() come when the user picks a row with
// another key, never when a program sets the key.
class DBLookupComboBox : public QComboBox
{
    Q_OBJECT
public:
    explicit DBLookupComboBox(QWidget *parent = nullptr);
    ~DBLookupComboBox() override;

    // The list source: a query, not owned.
    db::Query *listSource() const;
    void setListSource(db::Query *query);
    QString keyField() const { return m_keyField; }
    void setKeyField(const QString &name);
    QString listField() const { return m_listField; }
    void setListField(const QString &name);

    QVariant keyValue() const { return m_key; }
    void setKeyValue(const QVariant &key);
    // The shown text of the selected row, empty when none.
    QString text() const;
    // The list query's row shown, -1 when none.
    int listRow() const { return currentIndex(); }

    ui::NotifyEvent onChange() const { return m_onChange; }
    void setOnChange(ui::NotifyEvent handler) { m_onChange = std::move(handler); }

Q_SIGNALS:
    void keyEdited(const QVariant &key);

private:
    void applyKey();
    int findKey(const QVariant &key) const;
    QVariant keyAt(int row) const;
    bool listActive() const;
    void userPicked(int row);

    DBGridModel *m_model;
    QString m_keyField;
    QString m_listField;
    QVariant m_key;
    ui::NotifyEvent m_onChange;
};

} // namespace nemra::widgets
