#pragma once
// The months' CSV between the threads that read them and the one that writes the output:
// each month's chunks in order, then its end (its row count, or what stopped its reader). A
// reader waits while it holds `ahead` bytes or more not yet taken, so the memory is bounded
// whatever the size of a month; the writer takes the months in order. A reader that puts
// the months it reads in month order never waits on the writer for ever: what it holds is
// then only of the month the writer waits for.
#include <QByteArray>

#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <utility>
#include <vector>

class MonthHandOver
{
public:
    // Thrown in a reader by put() once the writer has given up (cancel()).
    struct Cancelled
    {
    };

    MonthHandOver(int months, int readers, qsizetype ahead);

    // Reader side. put() takes the chunk's bytes (the buffer is left empty); it waits while
    // `reader` holds too much, and throws Cancelled once cancel() was called. finish() ends
    // the month: its row count, or with `failure`, what the writer meets at the month's end.
    void put(int reader, int month, QByteArray &chunk);
    void finish(int month, int rows, std::exception_ptr failure = nullptr);

    // Writer side. take() waits for chunks of `month` and moves them to `out`; false once the
    // month has ended and all its chunks were taken. It rethrows what stopped the month's
    // reader, after the chunks put before it. rows() is an ended month's row count.
    bool take(int month, std::vector<QByteArray> &out);
    int rows(int month) const;
    // The writer gives up: readers waiting in put(), and those that put later, get Cancelled.
    void cancel();

private:
    struct Month
    {
        std::deque<std::pair<int, QByteArray>> chunks;  // reader, bytes
        bool done = false;
        int rows = 0;
        std::exception_ptr failure;
    };
    const qsizetype m_ahead;
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<Month> m_months;
    std::vector<qsizetype> m_held;  // per reader: bytes put, not yet taken
    bool m_cancelled = false;
};
