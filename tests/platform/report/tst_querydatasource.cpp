// A report over a platform/db Query on the real cluster: the query's cursor moves with the
// report, nulls print blank, and a query closed at the end of a run is opened again.
#include <QTest>

#include <memory>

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

using namespace nemra::report;
using nemra::test::ScratchDatabase;
using nemra::test::TestSettings;

class TestQueryDataSource : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void reportReadsTheQuery();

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

void TestQueryDataSource::reportReadsTheQuery()
{
    nemra::db::Query q;
    q.setDatabaseName(QStringLiteral("Data_Base"));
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
    QCOMPARE(source.fieldIndex(QStringLiteral("txt")), 2);
    QCOMPARE(source.fieldIndex(QStringLiteral("nada")), -1);
}

NEMRA_TEST_MAIN(TestQueryDataSource)
#include "tst_querydatasource.moc"
