// Timestamps from the server read as they always were, now that a result holds them as sent
// and builds the QDateTime when a value is read: local time, the same fields, the same
// validity (a time in a DST gap stays what QDateTime makes of it), the same text; in the
// cached and the forward-only mode, through locate and edits, and from a plain statement.
// Runs in America/Sao_Paulo (set by CMake), which had daylight saving until 2019.
#include "Connections.h"
#include "NemraTest.h"
#include "db/Connection.h"
#include "db/Database.h"
#include "db/Engine.h"
#include "db/Field.h"
#include "db/Query.h"

#include <memory>

using namespace nemra::db;
using nemra::test::ScratchDatabase;

// Every test reaches the server through the one Database that initTestCase sets up: queries find
// it by the name Data_Base, and the last test asks its connection directly. Expected values are
// built from a QDate and a QTime, not by parsing text, so Qt itself sets the standard for validity
// and offset.
class TestTimestamps : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();

    void readAsAlways_data();
    void readAsAlways();
    void locateAndEdit();
    void plainStatementGivesQDateTime();

private:
    std::unique_ptr<ScratchDatabase> m_db;
    std::unique_ptr<Database> m_database;
};

void TestTimestamps::initTestCase()
{
    // Expected and read values both use the process's zone, so in another zone the gap rows would
    // be ordinary times and prove nothing.
    QCOMPARE(qEnvironmentVariable("TZ"), QStringLiteral("America/Sao_Paulo"));
    m_db = std::make_unique<ScratchDatabase>();
    m_database = std::make_unique<Database>();
    m_database->setDatabaseName(QStringLiteral("Data_Base"));
    m_database->setParams(nemra::test::appParams(*m_db));
}

void TestTimestamps::cleanupTestCase()
{
    // The Database was given the scratch database's parameters, so it goes first, before the
    // database it was pointed at.
    m_database.reset();
    m_db.reset();
}

void TestTimestamps::readAsAlways_data()
{
    QTest::addColumn<QString>("sent");   // the server's value
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QTime>("time");
    QTest::newRow("a time") << "2024-05-10 08:30:00" << QDate(2024, 5, 10) << QTime(8, 30);
    QTest::newRow("midnight") << "2024-05-10 00:00:00" << QDate(2024, 5, 10) << QTime(0, 0);
    QTest::newRow("milliseconds") << "2024-05-10 08:30:00.250" << QDate(2024, 5, 10) << QTime(8, 30, 0, 250);
    QTest::newRow("a second before midnight") << "2024-12-31 23:59:59" << QDate(2024, 12, 31) << QTime(23, 59, 59);
    // Clocks jumped from 00:00 to 01:00 on this date, so 00:30 does not exist in local time, nor
    // does the midnight two rows below.
    QTest::newRow("in the DST gap") << "2018-11-04 00:30:00" << QDate(2018, 11, 4) << QTime(0, 30);
    QTest::newRow("later on the day of the gap") << "2018-11-04 10:15:00" << QDate(2018, 11, 4) << QTime(10, 15);
    QTest::newRow("the gap's day at midnight") << "2018-11-04 00:00:00" << QDate(2018, 11, 4) << QTime(0, 0);
    // At midnight the clocks went back to 23:00, so 23:30 happens twice, with two different UTC
    // offsets.
    QTest::newRow("the hour that repeats") << "2019-02-16 23:30:00" << QDate(2019, 2, 16) << QTime(23, 30);
    QTest::newRow("before the zone's rules") << "1890-01-01 12:00:00" << QDate(1890, 1, 1) << QTime(12, 0);
    QTest::newRow("far ahead") << "9999-12-31 23:59:59" << QDate(9999, 12, 31) << QTime(23, 59, 59);
    QTest::newRow("an early year") << "0500-06-01 10:00:00" << QDate(500, 6, 1) << QTime(10, 0);
}

void TestTimestamps::readAsAlways()
{
    QFETCH(QString, sent);
    QFETCH(QDate, date);
    QFETCH(QTime, time);
    const QDateTime expected(date, time);  // what reading it has always given
    for (const bool forward : {false, true}) {
        Query q;
        q.setDatabaseName(QStringLiteral("Data_Base"));
        q.setForwardOnly(forward);
        // The literal carries no zone, so the server converts nothing and the fields arrive as
        // written.
        q.setSql({QStringLiteral("select timestamp '%1' D from dual").arg(sent)});
        q.open();
        Field *d = q.fieldByName(QStringLiteral("D"));
        QCOMPARE(d->type(), FieldType::DateTime);
        const QVariant value = d->value();
        QCOMPARE(value.typeId(), int(QMetaType::QDateTime));
        const QDateTime got = value.toDateTime();
        // Validity is compared, not required: in the gap rows the expected value may itself be
        // invalid.
        QCOMPARE(got.isValid(), expected.isValid());
        QCOMPARE(got.timeSpec(), Qt::LocalTime);
        QCOMPARE(got.date(), expected.date());
        QCOMPARE(got.time(), expected.time());
        // For the hour that repeats, equal date and time do not tell which of the two 23:30s was
        // chosen; the offset does.
        QCOMPARE(got.offsetFromUtc(), expected.offsetFromUtc());
        QCOMPARE(d->asDateTime(), expected);
        // An invalid time counts as 0.0 days.
        QCOMPARE(d->asDays(), expected.isValid() ? Field::toDays(expected) : 0.0);
        QCOMPARE(d->asString(), Field::toText(QVariant(expected)));
        QCOMPARE(d->exactValue(), QVariant(expected));
        QCOMPARE(d->isNull(), false);
        QCOMPARE(q.cellValue(0, 0), QVariant(expected));
        QCOMPARE(q.cellExactValue(0, 0), QVariant(expected));
    }
}

void TestTimestamps::locateAndEdit()
{
    Query q;
    q.setDatabaseName(QStringLiteral("Data_Base"));
    // Levels 1 to 5 give 2 to 6 January at 10:00, so 4 January is the row with N = 3.
    q.setSql({QStringLiteral("select level N, timestamp '2024-01-01 10:00' + level * interval '1 day' D"),
              QStringLiteral("from dual connect by level <= 5")});
    q.open();
    QVERIFY(q.locate(QStringLiteral("D"), QDateTime(QDate(2024, 1, 4), QTime(10, 0))));
    QCOMPARE(q.fieldByName(QStringLiteral("N"))->asInteger(), 3);
    // One minute off finds nothing, so the whole value must match and not just the day. The failed
    // search leaves the cursor on row 3, which the edit below relies on.
    QVERIFY(!q.locate(QStringLiteral("D"), QDateTime(QDate(2024, 1, 4), QTime(10, 1))));

    q.edit();
    QCOMPARE(q.fieldByName(QStringLiteral("D"))->asString(), QStringLiteral("04/01/2024 10:00:00"));
    q.fieldByName(QStringLiteral("D"))->setAsDateTime(QDateTime(QDate(2025, 2, 3), QTime(0, 0)));
    q.post();
    // A value at midnight is shown as the date alone, while 10:00 above came with its time.
    QCOMPARE(q.fieldByName(QStringLiteral("D"))->asString(), QStringLiteral("03/02/2025"));
    // Rows and columns count from 0, so (2, 1) is D of the edited row; (3, 1) is its neighbour,
    // which must keep 5 January.
    QCOMPARE(q.cellValue(2, 1), QVariant(QDateTime(QDate(2025, 2, 3), QTime(0, 0))));
    QCOMPARE(q.cellValue(3, 1), QVariant(QDateTime(QDate(2024, 1, 5), QTime(10, 0))));
}

void TestTimestamps::plainStatementGivesQDateTime()
{
    const ResultSet rs = m_database->connection().execute(QStringLiteral("select timestamp '2024-05-10 08:30' d"));
    QCOMPARE(rs.rows.first().first(), QVariant(QDateTime(QDate(2024, 5, 10), QTime(8, 30))));
}

NEMRA_TEST_MAIN(TestTimestamps)
#include "tst_db_timestamps.moc"
