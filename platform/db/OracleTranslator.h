#pragma once
#include <QList>
#include <QString>
#include <QStringList>

namespace nemra::db {

// One PostgreSQL statement of a translation, with its parameters numbered $1..$n.
struct TranslatedStatement
{
    QString sql;
    // $i takes the query parameter named bindNames[i-1] (names as first written).
    QStringList bindNames;
    // When not empty, $i takes fixedValues[i-1] as text instead (values the source text
    // itself carried, such as a role password, so they never appear in SQL text).
    QStringList fixedValues;
};

// What one Oracle-dialect text becomes on PostgreSQL.
struct Translation
{
    QList<TranslatedStatement> statements;
    // Several statements of one anonymous block: run them in one transaction.
    bool transaction = false;
    // The text held a secret (SET ROLE ... IDENTIFIED BY): not cached, not shown.
    bool secret = false;
    // Text to show as the statement of an error: the source, a password masked.
    QString displayText;
    // Set when the text cannot be run at all; the engine raises it without sending anything.
    QString error;
};

// Translates the module's Oracle SQL for PostgreSQL, token by token; string literals,
// quoted names and comments are never changed (except as listed). Pure: no server.
//
//  :name, :1                      $n, one number per distinct name (case-insensitive)
//  SYSDATE                        date_trunc('second', LOCALTIMESTAMP)  (a timestamp(0))
//  user                           session_user
//  a.b.c  (schema.package.member) a.b__c, with "()" appended when no argument list follows
//  "NAME" in capitals             "name" (Oracle reads "NAME" as the unquoted NAME, which
//                                 PostgreSQL folds to lower case); other quoted names stay
//  DELETE t [WHERE ...]           DELETE FROM t ...
//  FROM dual [a] CONNECT BY LEVEL <= n   (dual or any x.dual, also inside subqueries)
//                                 FROM dual [a] CROSS JOIN generate_series(1, n) AS connect_by_level(level)
//  FROM (subquery) without alias  an alias added (PostgreSQL requires one)
//  TRIM(...)                      NULLIF(TRIM(...), '')  (Oracle reads an empty result as null)
//  '' beside a comparison, or as  NULL (Oracle reads the empty string as null)
//  a select-list item
//  ^=                             <>
//  ROWID, t.ROWID                 CAST(ctid AS text), CAST(t.ctid AS text) (alone in a select
//                                 list: AS rowid); the row's address, stable until the row
//                                 is updated or its table rewritten; tables only, not views
//  x LIKE pattern                 x LIKE pattern ESCAPE '' (Oracle has no default escape
//                                 character); patterns of literals, binds, names and calls
//                                 joined by ||, without an ESCAPE of their own
//  a nested "/*" inside a comment "/ *" (PostgreSQL nests comments, Oracle does not)
//  BEGIN s1; s2; END;             one statement per part; a bare routine call becomes CALL
//                                 name(...); several parts run in one transaction
//  SET ROLE r IDENTIFIED BY p     SELECT nemra.habilita_papel($1,$2) with (R, p) as fixed
//                                 values, then SET ROLE "r"; p is the whole rest of the
//                                 text after the blank that follows BY, exactly (the role
//                                 password as the deployment set it: quotes, ';' and all)
// The select-list items SYSDATE and user keep Oracle's column names (SYSDATE, USER).
class OracleTranslator
{
public:
    static Translation translate(const QString &oracleSql);
    // Distinct parameter names in order of first occurrence (as first written).
    static QStringList parameterNames(const QString &oracleSql);
    // The module's view of a name used in double quotes (see the table above).
    static QString postgresQuotedName(const QString &oracleQuotedContent);
};

} // namespace nemra::db
