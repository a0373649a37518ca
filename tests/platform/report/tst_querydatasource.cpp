// A report over a platform/db Query on the real cluster: the query's cursor moves with the
// report, nulls print blank, and a query closed at the end of a run is opened again; a
// forward-only query prints the same, run after run; ids beyond a double's digits print
// exactly and break groups.
#include "Connections.h"
#include "NemraTest.h"
#include "TestDatabase.h"
#include "db/Database.h"
#include "db/Field.h"
#include "db/Query.h"
#include "report/Band.h"
#include "report/DBCalc.h"
#include "report/DBText.h"
#include "report/Document.h"
#include "report/Group.h"
#include "report/Report.h"
#include "report/db/QueryDataSource.h"

#include <QTest>

#include <memory>

using namespace nemra::report;
using nemra::test::ScratchDatabase;
using nemra::test::TestSettings;

class TestQueryDataSource : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void reportReadsTheQuery_data();
    void reportReadsTheQuery();
    void exactIdsPrintAndBreakGroups();

private:
    std::unique_ptr<ScratchDatabase> m_db;
    std::unique_ptr<nemra::db::Database> m_database;
};

void TestQueryDataSource::initTestCase()
{
    m_db = std::make_unique<ScratchDatabase>();
    m_database = std::make_unique<nemra::db::Database>();
    m_database->setDatabaseName(QStringLiteral("Data_Base"));
    m_database->setParams(nemra::test::appParams(*m_db));
}

void TestQueryDataSource::cleanupTestCase()
{
    m_database.reset();
    m_db.reset();
}

void TestQueryDataSource::reportReadsTheQuery_data()
{
    QTest::addColumn<bool>("forward");
    QTest::newRow("cached") << false;
    QTest::newRow("forward-only, batches of two rows") << true;
}

void TestQueryDataSource::reportReadsTheQuery()
{
    QFETCH(bool, forward);
    nemra::db::Query q;
    q.setDatabaseName(QStringLiteral("Data_Base"));
    q.setForwardOnly(forward);
    q.setFetchSize(2);
    q.setSql({"select ceil(level / 3.0) grupo, level n, 'x' || level txt,",
              "       case when level = 2 then null else level * 1.5 end v,",
              "       timestamp '2024-01-31 00:00:00' d",
              "  from dual connect by level <= 6 order by level"});
    QueryDataSource source(&q);
    source.setObjectName(QStringLiteral("ppDBPpl_Teste"));
    source.setCloseWhenDone(true);

    Report r;
    r.pageSetup().setCustomPaperSize(150, 200);
    r.setDataSource(&source);
    Group *g = r.addGroup(QStringLiteral("GRUPO"));
    g->header()->setHeight(5);
    g->header()->addDBText("grupo", "GRUPO", 0, 0, 10, arial(8));
    r.detail()->setHeight(5);
    r.detail()->addDBText("n", "N", 0, 0, 10, arial(8), Qt::AlignRight);
    r.detail()->addDBText("txt", "TXT", 15, 0, 20, arial(8));
    r.detail()->addDBText("v", "V", 35, 0, 20, arial(8), Qt::AlignRight, QStringLiteral("#,0.00;-#,0.00"));
    r.detail()->addDBText("d", "D", 60, 0, 30, arial(8));
    g->footer()->setHeight(5);
    g->footer()->addDBCalc("soma", "V", 35, 0, 20, arial(8), Qt::AlignRight, QStringLiteral("#,0.00;-#,0.00"), g);

    // The owner reads the query itself in the group's before-print handler.
    QList<int> firstRows;
    connect(g->header(), &Band::beforePrint, this, [&] { firstRows << q.fieldByName(QStringLiteral("N"))->asInteger(); });

    const QStringList expected = {"1", "1 x1 1,50 31/01/2024", "2 x2 31/01/2024", "3 x3 4,50 31/01/2024", "6,00",
                                  "2", "4 x4 6,00 31/01/2024", "5 x5 7,50 31/01/2024", "6 x6 9,00 31/01/2024",
                                  "22,50"};
    QVERIFY(!q.isActive());
    QCOMPARE(r.generate()->textLines(0), expected);
    QCOMPARE(firstRows, QList<int>({1, 4}));
    QVERIFY(!q.isActive()); // closed when done

    // The next run opens the query again; a source that is not closed when done stays open.
    source.setCloseWhenDone(false);
    QCOMPARE(r.generate()->textLines(0), expected);
    QVERIFY(q.isActive());
    QCOMPARE(r.generate()->textLines(0), expected);  // a run over the query read to its end
    QCOMPARE(firstRows, QList<int>({1, 4, 1, 4, 1, 4}));
    QCOMPARE(source.fieldIndex(QStringLiteral("txt")), 2);
    QCOMPARE(source.fieldIndex(QStringLiteral("nada")), -1);
}

// Invoice ids of 17 digits: a double holds ...016 and ...017 as one number, so they would
// print alike and fall into one group.
void TestQueryDataSource::exactIdsPrintAndBreakGroups()
{
    nemra::db::Query q;
    q.setDatabaseName(QStringLiteral("Data_Base"));
    q.setSql({"select id::numeric(18) id_nota_fiscal, valor::numeric(18,2) valor",
              "  from (values (99902024010000016, 10.5), (99902024010000017, 1234567890123.25),",
              "               (99902024010000017, 1)) v(id, valor) order by 1, 2"});
    QueryDataSource source(&q);
    Report r;
    r.pageSetup().setCustomPaperSize(150, 200);
    r.setDataSource(&source);
    Group *g = r.addGroup(QStringLiteral("ID_NOTA_FISCAL"));
    g->header()->setHeight(5);
    g->header()->addDBText("id", "ID_NOTA_FISCAL", 0, 0, 60, arial(8));
    r.detail()->setHeight(5);
    r.detail()->addDBText("valor", "VALOR", 0, 0, 40, arial(8), Qt::AlignRight, QStringLiteral("#,0.00"));
    g->footer()->setHeight(5);
    g->footer()->addDBCalc("soma", "VALOR", 0, 0, 40, arial(8), Qt::AlignRight, QStringLiteral("#,0.00"), g);
    QCOMPARE(r.generate()->textLines(0),
             (QStringList{"99902024010000016", "10,50", "10,50", "99902024010000017", "1,00", "1.234.567.890.123,25",
                          "1.234.567.890.124,25"}));
}

NEMRA_TEST_MAIN(TestQueryDataSource)
#include "tst_querydatasource.moc"
