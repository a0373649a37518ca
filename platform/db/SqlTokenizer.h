#pragma once
#include "SqlToken.h"

#include <QList>

namespace nemra::db {

// Splits Oracle-dialect SQL into tokens. Never fails: an unterminated string, quoted name
// or comment runs to the end of the text and is marked as such.
class SqlTokenizer
{
public:
    static QList<SqlToken> tokenize(const QString &sql);
};

} // namespace nemra::db
