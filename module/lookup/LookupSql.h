#pragma once
// The statement editing that the search windows share: the marker lines that mark where the
// WHERE and ORDER BY lines go, the comparison built from an operator and a typed word, and
// the quoting of every name and word these windows write into SQL.
//
// Nothing the user types and no column name can change the statement: a word enters only as
// a string literal (single quotes doubled), a name only as a quoted identifier (double quotes
// doubled). LIKE wildcards in a word ("%", "_") stay wildcards, as users of these windows
// expect.
#include <QString>
#include <QStringList>

namespace nemra::db {
class Query;
}

namespace lookup {

// "/* Clausula WHERE */" and "/* Clausula ORDER BY */".
QString whereMarker();
QString orderByMarker();

// `name` as a quoted identifier: in double quotes, each double quote inside doubled.
QString quoteIdentifier(const QString &name);
// `text` as a string literal: in single quotes, each single quote inside doubled.
QString quoteLiteral(const QString &text);

// Leading and trailing blanks and control characters removed (the windows' "trimmed").
QString trimBlanks(const QString &text);

// The comparison part of a WHERE line for an operator entry and a word (the word trimmed):
// "Contendo" LIKE '%w%', "Iniciado" LIKE 'w%', "Finalizado" LIKE '%w', any other entry the
// entry and the word as a literal; always followed by one blank.
QString predicate(const QString &operador, const QString &valor);

// How the typed word meets the column: upper-cased on both sides, lower-cased on both
// sides, or as typed.
enum class CaseMode { Upper, Lower, Exact };
// Upper("c"), Lower("c") or "c".
QString columnExpression(CaseMode mode, const QString &column);
// The word as the case mode compares it.
QString caseWord(CaseMode mode, const QString &word);
// "WHERE <column expression> <predicate>".
QString whereLine(CaseMode mode, const QString &column, const QString &operador, const QString &word);

// Number of the last line that contains `marker`, 0 when none does.
int lastLineContaining(const QStringList &lines, const QString &marker);

// Puts `line` below the WHERE marker in place of the WHERE line of an earlier search; the
// ORDER BY marker and a sort order below it stay.
void placeWhereLine(nemra::db::Query &query, const QString &line);
// Replaces everything from the ORDER BY marker on with the marker and "ORDER BY "<field>"".
void placeOrderByLine(nemra::db::Query &query, const QString &fieldName);

// The search of the column-and-operator windows: the WHERE line for the case mode, column,
// operator and word put in place, and the query opened again.
void search(nemra::db::Query &query, CaseMode mode, const QString &column, const QString &operador,
            const QString &word);
// Sorts by a column, ascending (the ORDER BY line put in place) and opens the query again.
void sortBy(nemra::db::Query &query, const QString &fieldName);

// After a search of the windows that choose a lone row by themselves: true when the result has
// exactly one row; with two or more the first row becomes current and the action ends
// silently (nemra::ui::SilentAbort); false on an empty result.
bool singleRow(nemra::db::Query &query);

} // namespace lookup
