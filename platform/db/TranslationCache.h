#pragma once
#include "OracleTranslator.h"

#include <QHash>
#include <QString>

#include <memory>

namespace nemra::db {

// Translations by exact source text. Texts that carry a secret are never kept. The lookup
// windows produce a new text per search, so the cache is bounded: when full it starts over.
class TranslationCache
{
public:
    explicit TranslationCache(int capacity = 2000) : m_capacity(capacity) {}

    std::shared_ptr<const Translation> get(const QString &oracleSql);
    int size() const { return int(m_entries.size()); }
    qint64 misses() const { return m_misses; }
    void clear() { m_entries.clear(); }

private:
    int m_capacity;
    qint64 m_misses = 0;
    QHash<QString, std::shared_ptr<const Translation>> m_entries;
};

} // namespace nemra::db
