// The export's hand-over of the months' CSV between reader threads and the writer: the
// months come out in order whatever the readers' pace, a reader holds no more than its bound
// (beyond one chunk), a writer that gives up releases the readers, and a reader's failure
// reaches the writer after what it put before.
#include "NemraTest.h"
#include "batch/MonthHandOver.h"

#include <QThread>

#include <atomic>
#include <random>
#include <stdexcept>
#include <thread>

class TestMonthHandOver : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void monthsComeInOrder();
    void aReaderWaitsWhileItHoldsItsBound();
    void aFailureComesAfterWhatCameBefore();
};

// Twelve months on four readers, a bound of a few bytes, readers and the writer at random
// paces: every byte of every month, in month order.
void TestMonthHandOver::monthsComeInOrder()
{
    const int months = 12, readers = 4;
    MonthHandOver handOver(months, readers, 8);
    QByteArray expected;
    int expectedRows = 0;
    std::atomic<bool> bytesLeft{false};
    std::vector<std::vector<QByteArray>> chunks(months);
    for (int m = 0; m < months; ++m)
        for (int i = 0; i < (m == 5 ? 0 : 3 + m % 4); ++i) {  // June without rows
            chunks[size_t(m)].push_back(QByteArray::number(m) + ':' + QByteArray::number(i) + ';');
            expected += chunks[size_t(m)].back();
            ++expectedRows;
        }
    std::vector<std::thread> threads;
    for (int r = 0; r < readers; ++r)
        threads.emplace_back([&, r] {
            std::mt19937 random{unsigned(r)};
            for (int m = r; m < months; m += readers) {
                for (QByteArray chunk : chunks[size_t(m)]) {
                    std::this_thread::sleep_for(std::chrono::microseconds(random() % 300));
                    handOver.put(r, m, chunk);
                    if (!chunk.isEmpty())
                        bytesLeft = true;  // put() must take them
                }
                handOver.finish(m, int(chunks[size_t(m)].size()));
            }
        });
    QByteArray written;
    int rows = 0;
    std::vector<QByteArray> taken;
    std::mt19937 random(99);
    for (int m = 0; m < months; ++m) {
        while (handOver.take(m, taken)) {
            for (const QByteArray &c : taken)
                written += c;
            std::this_thread::sleep_for(std::chrono::microseconds(random() % 300));
        }
        rows += handOver.rows(m);
    }
    for (std::thread &t : threads)
        t.join();
    QCOMPARE(written, expected);
    QCOMPARE(rows, expectedRows);
    QVERIFY(!bytesLeft);
}

// A reader of a later month stops at its bound until the writer takes; cancel() releases a
// reader that waits and refuses what comes after.
void TestMonthHandOver::aReaderWaitsWhileItHoldsItsBound()
{
    MonthHandOver handOver(2, 2, 10);
    std::atomic<int> put{0};
    std::atomic<bool> cancelled{false};
    std::thread reader([&] {
        try {
            for (int i = 0; i < 6; ++i) {
                QByteArray chunk("abcd");
                handOver.put(1, 1, chunk);
                ++put;
            }
        } catch (const MonthHandOver::Cancelled &) {
            cancelled = true;
        }
    });
    QTRY_COMPARE(put.load(), 3);  // 0, 4 and 8 bytes held are under 10; 12 are not
    QThread::msleep(100);
    QCOMPARE(put.load(), 3);
    QVERIFY(!cancelled);

    // The writer takes month 1's bytes (month 0 aside): the reader goes on to its bound again.
    std::vector<QByteArray> taken;
    QVERIFY(handOver.take(1, taken));
    QCOMPARE(taken.size(), size_t(3));
    QTRY_COMPARE(put.load(), 6);
    reader.join();
    QVERIFY(!cancelled);

    std::thread waiting([&] {
        try {
            for (;;) {
                QByteArray chunk("abcd");
                handOver.put(1, 1, chunk);
            }
        } catch (const MonthHandOver::Cancelled &) {
            cancelled = true;
        }
    });
    QThread::msleep(50);
    handOver.cancel();
    waiting.join();  // would hang if cancel() left it waiting
    QVERIFY(cancelled);
}

void TestMonthHandOver::aFailureComesAfterWhatCameBefore()
{
    MonthHandOver handOver(3, 1, 1 << 20);
    QByteArray first("first rows\r\n");
    handOver.put(0, 0, first);
    handOver.finish(0, 1);
    QByteArray some("some rows\r\n");
    handOver.put(0, 1, some);
    handOver.finish(1, 0, std::make_exception_ptr(std::runtime_error("the connection was lost")));

    std::vector<QByteArray> taken;
    QVERIFY(handOver.take(0, taken));
    QCOMPARE(taken, std::vector<QByteArray>{"first rows\r\n"});
    QVERIFY(!handOver.take(0, taken));
    QCOMPARE(handOver.rows(0), 1);
    QVERIFY(handOver.take(1, taken));
    QCOMPARE(taken, std::vector<QByteArray>{"some rows\r\n"});
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, handOver.take(1, taken));
}

NEMRA_TEST_MAIN(TestMonthHandOver)
#include "tst_hostapp_handover.moc"
