/*
 * Runs a combo box over a one-column, read-only DBGridModel and keeps m_key and the selected row
 * in step. A new source, key field or key, and a model reset, go through applyKey(), which looks
 * the key up with findKey(); a user's pick goes the other way, from row to key with keyAt(). When
 * the list is open, set the key field before the key, because a key that is not found is cleared.
 */
#include "widgets/db/DBLookupComboBox.h"

#include "db/Error.h"
#include "db/Field.h"
#include "db/Query.h"
#include "ui/Dispatch.h"
#include "widgets/db/DBGridModel.h"

namespace nemra::widgets {

DBLookupComboBox::DBLookupComboBox(QWidget *parent)
    : QComboBox(parent), m_model(new DBGridModel(this))
{
    m_model->setReadOnly(true);
    // Adding a column ends auto columns, so index 0 stays the list column whatever fields the
    // query has; setListField() relies on that.
    m_model->addColumn(QString());
    setModel(m_model);
    setModelColumn(0);
    // Sizing to the contents would read every row of a long list.
    setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    setMinimumContentsLength(10);
    // After QComboBox's own handling of the reset: the key decides the row.
    connect(m_model, &QAbstractItemModel::modelReset, this, &DBLookupComboBox::applyKey);
    connect(this, &QComboBox::activated, this, &DBLookupComboBox::userPicked);
}

DBLookupComboBox::~DBLookupComboBox()
{
    // The model is a child and outlives this destructor's body, so its reset signal is cut before
    // it could run applyKey() on a half destroyed box.
    m_model->disconnect(this);
}

db::Query *DBLookupComboBox::listSource() const
{
    return m_model->query();
}

void DBLookupComboBox::setListSource(db::Query *query)
{
    m_model->setQuery(query);
    // setQuery() returns early for the same query, without a reset, so the key is applied here as
    // well.
    applyKey();
}

void DBLookupComboBox::setKeyField(const QString &name)
{
    m_keyField = name;
    applyKey();
}

void DBLookupComboBox::setListField(const QString &name)
{
    m_listField = name;
    m_model->column(0)->setFieldName(name);
    update();
}

bool DBLookupComboBox::listActive() const
{
    return listSource() && listSource()->isActive();
}

QVariant DBLookupComboBox::keyAt(int row) const
{
    if (!listActive() || row < 0)
        return QVariant();
    const db::Field *f = listSource()->findField(m_keyField);
    return f ? listSource()->cellValue(row, f->index()) : QVariant();
}

int DBLookupComboBox::findKey(const QVariant &key) const
{
    if (!listActive() || key.isNull())
        return -1;
    const db::Query *q = listSource();
    const db::Field *f = q->findField(m_keyField);
    if (!f)
        return -1;
    const int rows = q->recordCount();
    if (f->type() == db::FieldType::Float) {
        double wanted = 0;
        try {
            const QVariant number = db::Field::convert(key, db::FieldType::Float, f->name());
            if (number.isNull())
                return -1;
            wanted = number.toDouble();
        } catch (const db::Error &) {
            return -1;  // not a number: no number key equals it
        }
        // Rows are tried from the top and null cells skipped, so the first of several equal keys
        // wins.
        for (int row = 0; row < rows; ++row) {
            const QVariant v = q->cellValue(row, f->index());
            if (!v.isNull() && v.toDouble() == wanted)
                return row;
        }
        return -1;
    }
    const QString wanted = db::Field::toText(key);
    for (int row = 0; row < rows; ++row) {
        const QVariant v = q->cellValue(row, f->index());
        if (!v.isNull() && db::Field::toText(v) == wanted)
            return row;
    }
    return -1;
}

void DBLookupComboBox::setKeyValue(const QVariant &key)
{
    m_key = key;
    applyKey();
}

void DBLookupComboBox::applyKey()
{
    if (!listActive()) {
        setCurrentIndex(-1);  // the key waits for the list to open
        return;
    }
    const int row = findKey(m_key);
    // The key becomes the row's own value: "01" on a number field turns into 1, and row -1 gives
    // null. It is stored before setCurrentIndex(), whose signals may lead a listener to read
    // keyValue().
    m_key = keyAt(row);
    setCurrentIndex(row);
}

QString DBLookupComboBox::text() const
{
    return currentIndex() >= 0 ? currentText() : QString();
}

void DBLookupComboBox::userPicked(int row)
{
    const QVariant key = keyAt(row);
    // The activated signal also comes when the row already shown is picked again. The old key must
    // be looked up before m_key is overwritten.
    const bool same = findKey(m_key) == row && !m_key.isNull();
    m_key = key;
    if (same)
        return;
    Q_EMIT keyEdited(key);
    ui::fire(m_onChange, this);
}

} // namespace nemra::widgets
