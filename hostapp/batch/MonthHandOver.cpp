/*
 * Passes CSV chunks from reader threads to one writer under a single mutex. put() queues a chunk
 * on its month and charges its bytes to its reader; take() empties that queue and credits the
 * bytes back, which lets a waiting reader go on.
 */
#include "MonthHandOver.h"

MonthHandOver::MonthHandOver(int months, int readers, qsizetype ahead)
    : m_ahead(ahead), m_months(size_t(months)), m_held(size_t(readers), 0)
{
}

void MonthHandOver::put(int reader, int month, QByteArray &chunk)
{
    std::unique_lock lock(m_mutex);
    // The test sees only what is held before this chunk: with m_ahead 100 and 99 held, a chunk of
    // 50 still enters and makes 149.
    m_changed.wait(lock, [&] { return m_cancelled || m_held[size_t(reader)] < m_ahead; });
    if (m_cancelled)
        throw Cancelled();
    m_held[size_t(reader)] += chunk.size();
    m_months[size_t(month)].chunks.emplace_back(reader, std::move(chunk));
    chunk = QByteArray();
    m_changed.notify_all();
}

void MonthHandOver::finish(int month, int rows, std::exception_ptr failure)
{
    const std::lock_guard lock(m_mutex);
    Month &m = m_months[size_t(month)];
    m.done = true;
    m.rows = rows;
    m.failure = std::move(failure);
    m_changed.notify_all();
}

bool MonthHandOver::take(int month, std::vector<QByteArray> &out)
{
    out.clear();
    std::unique_lock lock(m_mutex);
    Month &m = m_months[size_t(month)];
    m_changed.wait(lock, [&] { return m.done || !m.chunks.empty(); });
    // Noted before the queue is cleared: a finished month that still had chunks returns true now,
    // and the next call returns false or rethrows.
    const bool any = !m.chunks.empty();
    for (auto &[reader, bytes] : m.chunks) {
        m_held[size_t(reader)] -= bytes.size();
        out.push_back(std::move(bytes));
    }
    m.chunks.clear();
    m_changed.notify_all();
    if (!any && m.failure)
        std::rethrow_exception(m.failure);
    return any || !m.done;
}

int MonthHandOver::rows(int month) const
{
    const std::lock_guard lock(m_mutex);
    return m_months[size_t(month)].rows;
}

void MonthHandOver::cancel()
{
    const std::lock_guard lock(m_mutex);
    m_cancelled = true;
    m_changed.notify_all();
}
