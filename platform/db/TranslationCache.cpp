#include "TranslationCache.h"

namespace nemra::db {

std::shared_ptr<const Translation> TranslationCache::get(const QString &oracleSql)
{
    const auto found = m_entries.constFind(oracleSql);
    if (found != m_entries.constEnd())
        return found.value();
    ++m_misses;
    auto translation = std::make_shared<const Translation>(OracleTranslator::translate(oracleSql));
    if (!translation->secret) {
        if (m_entries.size() >= m_capacity)
            m_entries.clear();
        m_entries.insert(oracleSql, translation);
    }
    return translation;
}

} // namespace nemra::db
