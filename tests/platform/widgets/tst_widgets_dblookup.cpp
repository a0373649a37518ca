// The lookup box over queries of the live cluster: key get/set, shown text, number and text
// keys, a key kept across reopening, and the change event that only a user's pick raises.
#include "Connections.h"
#include "NemraTest.h"
#include "db/Database.h"
#include "db/Query.h"
#include "ui/Application.h"
#include "widgets/db/DBLookupComboBox.h"

#include <QSignalSpy>

#include <memory>

using namespace nemra;
using namespace nemra::widgets;
using nemra::test::ScratchDatabase;

Q_DECLARE_METATYPE(QVariant *)

class TestDBLookup : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();

    void keysOfNumberAndTextFields_data();
    void keysOfNumberAndTextFields();
    void reopenKeepsTheKeyWhilePresent();
    void onlyTheUserRaisesTheChange();

private:
    // Returns the query closed and owned by the caller; each test decides when to open it, since
    // the order of key and list matters.
    std::unique_ptr<db::Query> query(const QString &sql);

    // The three members last for the whole class. Queries are locals of the tests, so none is
    // alive when cleanupTestCase() runs.
    std::unique_ptr<ScratchDatabase> m_db;
    std::unique_ptr<ui::Application> m_app;
    std::unique_ptr<db::Database> m_database;
};

// Companies as the report window lists them: a number key and a built text.
const char *const kCompanies =
    "select codigo_empresa, to_char(codigo_empresa, '09') || ' - ' || nome razao_social from (\n"
    "  select 1 codigo_empresa, 'ALFA' nome from dual union all\n"
    "  select 2, 'BETA' from dual union all\n"
    "  select 10, 'GAMA' from dual) e\n"
    " where codigo_empresa <= :ATE order by 1";
// Months: a text key, "00" first.
const char *const kMonths =
    "select '00' numero, '<Todos>' mes from dual union all\n"
    "select to_char(level, 'FM00'), 'MES ' || level from dual connect by level <= 12 order by 1";

void TestDBLookup::initTestCase()
{
    m_db = std::make_unique<ScratchDatabase>();
    m_app = std::make_unique<ui::Application>();
    m_database = std::make_unique<db::Database>();
    // Must match the name given in query(), by which the queries find this connection.
    m_database->setDatabaseName(QStringLiteral("Data_Base"));
    m_database->setParams(test::appParams(*m_db));
}

void TestDBLookup::cleanupTestCase()
{
    m_database.reset();
    m_app.reset();
    m_db.reset();
}

std::unique_ptr<db::Query> TestDBLookup::query(const QString &sql)
{
    auto q = std::make_unique<db::Query>();
    q->setDatabaseName(QStringLiteral("Data_Base"));
    q->setSqlText(sql);
    // Only the companies statement has this parameter; for the months findParam() gives null. The
    // 99 lets through all three companies, whose codes end at 10.
    if (db::Param *ate = q->findParam(QStringLiteral("ATE")))
        ate->setAsFloat(99);
    return q;
}

// The key field's type decides how a key is compared: for numbers the text "01" finds 1, while for
// text fields neither 0 nor "6" finds "00" or "06". The returned key has the field's type, so an
// integer 2 comes back as 2.0.
void TestDBLookup::keysOfNumberAndTextFields_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("keyField");
    QTest::addColumn<QString>("listField");
    QTest::addColumn<QVariant>("key");
    QTest::addColumn<QVariant>("expectedKey");  // null: nothing selected
    QTest::addColumn<QString>("text");

    const QString companies = QLatin1String(kCompanies);
    const QString months = QLatin1String(kMonths);
    const QString code = QStringLiteral("CODIGO_EMPRESA"), name = QStringLiteral("RAZAO_SOCIAL");
    QTest::newRow("number key") << companies << code << name << QVariant(2) << QVariant(2.0) << " 02 - BETA";
    QTest::newRow("number key as a double") << companies << code << name << QVariant(10.0) << QVariant(10.0) << " 10 - GAMA";
    QTest::newRow("number key as text with a zero") << companies << code << name << QVariant("01") << QVariant(1.0) << " 01 - ALFA";
    // The codes listed are 1, 2 and 10, so 3 is a valid number that simply finds no row.
    QTest::newRow("number key not listed") << companies << code << name << QVariant(3) << QVariant() << "";
    QTest::newRow("number key, not a number") << companies << code << name << QVariant("x") << QVariant() << "";
    QTest::newRow("null key") << companies << code << name << QVariant() << QVariant() << "";
    QTest::newRow("text key 00") << months << "NUMERO" << "MES" << QVariant("00") << QVariant("00") << "<Todos>";
    QTest::newRow("text key 06") << months << "NUMERO" << "MES" << QVariant("06") << QVariant("06") << "MES 6";
    QTest::newRow("text key, 0 is not 00") << months << "NUMERO" << "MES" << QVariant(0) << QVariant() << "";
    QTest::newRow("text key, 6 is not 06") << months << "NUMERO" << "MES" << QVariant("6") << QVariant() << "";
}

void TestDBLookup::keysOfNumberAndTextFields()
{
    QFETCH(QString, sql);
    QFETCH(QString, keyField);
    QFETCH(QString, listField);
    QFETCH(QVariant, key);
    QFETCH(QVariant, expectedKey);
    QFETCH(QString, text);
    auto q = query(sql);
    DBLookupComboBox box;
    box.setListSource(q.get());
    box.setKeyField(keyField);
    box.setListField(listField);
    q->open();
    // "01" works for both statements: it converts to company 1 and is also the text key of the
    // first month.
    box.setKeyValue(QStringLiteral("01"));  // something selected before, for the "cleared" rows
    QVERIFY(box.listRow() >= 0);

    box.setKeyValue(key);
    QCOMPARE(box.keyValue(), expectedKey);
    // Compared separately because QVariant treats 2 and 2.0 as equal; the value check alone would
    // not notice a key returned in the wrong type.
    QCOMPARE(box.keyValue().typeId(), expectedKey.typeId());
    QCOMPARE(box.text(), text);
    QCOMPARE(box.currentText(), text);
    // A row is selected exactly when a key is expected, so a key that is not found must also clear
    // the earlier selection.
    QCOMPARE(box.listRow() >= 0, !expectedKey.isNull());
    QCOMPARE(box.count(), q->recordCount());
    QCOMPARE(q->currentRow(), 0);  // the list query's cursor is left alone
}

void TestDBLookup::reopenKeepsTheKeyWhilePresent()
{
    auto q = query(QLatin1String(kCompanies));
    DBLookupComboBox box;
    // Set up in the order a window's show handler does it: key first, then the list opens.
    box.setKeyField(QStringLiteral("CODIGO_EMPRESA"));
    box.setListField(QStringLiteral("RAZAO_SOCIAL"));
    box.setListSource(q.get());
    // No rows exist yet, so nothing can be shown; the box has to remember the key and look for it
    // when the list opens.
    box.setKeyValue(10);
    QCOMPARE(box.text(), QString());
    q->open();
    // Set as an integer, the key reads back as a double once it has been matched with the number
    // field.
    QCOMPARE(box.keyValue(), QVariant(10.0));
    QCOMPARE(box.text(), QStringLiteral(" 10 - GAMA"));

    // Closed: nothing shown, the key kept; reopened: its row again.
    q->close();
    QCOMPARE(box.count(), 0);
    QCOMPARE(box.text(), QString());
    QCOMPARE(box.keyValue(), QVariant(10.0));
    q->open();
    QCOMPARE(box.text(), QStringLiteral(" 10 - GAMA"));

    // Reopened without that row: the key goes.
    q->close();
    // With an upper limit of 5 only companies 1 and 2 are left, and the row for key 10 is missing
    // on reopening.
    q->paramByName(QStringLiteral("ATE")).setAsFloat(5);
    q->open();
    QCOMPARE(box.count(), 2);
    QCOMPARE(box.listRow(), -1);
    // Closing keeps the key, but an open list without it drops the key, so the box does not report
    // a value it cannot show.
    QVERIFY(box.keyValue().isNull());
    QCOMPARE(box.text(), QString());

    // The list query destroyed first: the box empties.
    box.setKeyValue(2);
    // The box still holds its list source here, so it has to notice the query's destruction by
    // itself.
    q.reset();
    QCOMPARE(box.count(), 0);
    QCOMPARE(box.text(), QString());
}

void TestDBLookup::onlyTheUserRaisesTheChange()
{
    auto q = query(QLatin1String(kMonths));
    DBLookupComboBox box;
    box.setObjectName(QStringLiteral("DBLkpC_MEs"));
    box.setListSource(q.get());
    box.setKeyField(QStringLiteral("NUMERO"));
    box.setListField(QStringLiteral("MES"));
    q->open();
    QSignalSpy edited(&box, &DBLookupComboBox::keyEdited);
    QStringList handled;
    box.setOnChange([&](QObject *sender) { handled << sender->objectName(); });

    // Setting the key from code moves the selection without raising keyEdited, so filling in a
    // window does not start its change handlers.
    box.setKeyValue(QStringLiteral("00"));
    QCOMPARE(edited.count(), 0);
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    box.setFocus();
    // Down moves from "00" to the next month as a user would; the signal carries the new key, and
    // the handler runs once with the box as sender.
    QTest::keyClick(&box, Qt::Key_Down);
    QCOMPARE(edited.count(), 1);
    QCOMPARE(edited.first().at(0), QVariant(QStringLiteral("01")));
    QCOMPARE(box.keyValue(), QVariant(QStringLiteral("01")));
    QCOMPARE(box.text(), QStringLiteral("MES 1"));
    QCOMPARE(handled, QStringList{QStringLiteral("DBLkpC_MEs")});

    // Picking the row already shown is no change.
    Q_EMIT box.activated(box.currentIndex());
    QCOMPARE(edited.count(), 1);
}

NEMRA_TEST_MAIN(TestDBLookup)
#include "tst_widgets_dblookup.moc"
