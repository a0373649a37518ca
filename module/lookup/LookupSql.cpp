/*
 * Edits the SQL text of a query in place and runs it again. A search goes from whereLine, which
 * joins the column expression and the predicate, to placeWhereLine and then to a close and open; a
 * sort takes the same path through placeOrderByLine. The marker lines stay in the statement
 * between calls, and they are how the next call finds the lines to replace.
 */
#include "LookupSql.h"

#include "db/Query.h"
#include "ui/SilentAbort.h"

namespace lookup {

// The marker is an SQL comment, so the statement stays valid with or without a WHERE line below
// it.
QString whereMarker()
{
    return QStringLiteral("/* Clausula WHERE */");
}

QString orderByMarker()
{
    return QStringLiteral("/* Clausula ORDER BY */");
}

QString quoteIdentifier(const QString &name)
{
    QString quoted = name;
    quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

// For example, D'Avila becomes 'D''Avila'.
QString quoteLiteral(const QString &text)
{
    QString quoted = text;
    quoted.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

// Everything up to U+0020 counts as blank, so tabs and line breaks go too. A text of blanks only
// gives an empty string, since the second loop stops at from.
QString trimBlanks(const QString &text)
{
    qsizetype from = 0;
    qsizetype to = text.size();
    while (from < to && text.at(from).unicode() <= u' ')
        ++from;
    while (to > from && text.at(to - 1).unicode() <= u' ')
        --to;
    return text.mid(from, to - from);
}

// The percent signs are added before quoting, so they end up inside the literal. The operator of
// the last case is written unquoted and must come from the fixed lists: "<=" with 10 gives <='10'.
QString predicate(const QString &operador, const QString &valor)
{
    const QString v = trimBlanks(valor);
    const QString percent = QStringLiteral("%");
    if (operador == QLatin1String("Contendo"))
        return QStringLiteral("LIKE ") + quoteLiteral(percent + v + percent) + QLatin1Char(' ');
    if (operador == QLatin1String("Iniciado"))
        return QStringLiteral("LIKE ") + quoteLiteral(v + percent) + QLatin1Char(' ');
    if (operador == QLatin1String("Finalizado"))
        return QStringLiteral("LIKE ") + quoteLiteral(percent + v) + QLatin1Char(' ');
    return operador + quoteLiteral(v) + QLatin1Char(' ');
}

QString columnExpression(CaseMode mode, const QString &column)
{
    switch (mode) {
    case CaseMode::Upper:
        return QStringLiteral("Upper(") + quoteIdentifier(column) + QLatin1Char(')');
    case CaseMode::Lower:
        return QStringLiteral("Lower(") + quoteIdentifier(column) + QLatin1Char(')');
    case CaseMode::Exact:
        break;
    }
    return quoteIdentifier(column);
}

QString caseWord(CaseMode mode, const QString &word)
{
    switch (mode) {
    case CaseMode::Upper:
        return word.toUpper();
    case CaseMode::Lower:
        return word.toLower();
    case CaseMode::Exact:
        break;
    }
    return word;
}

// The same mode goes to both sides, or the comparison would miss. Upper, Nome, Iniciado and ana
// give WHERE Upper("Nome") LIKE 'ANA%'.
QString whereLine(CaseMode mode, const QString &column, const QString &operador, const QString &word)
{
    return QStringLiteral("WHERE ") + columnExpression(mode, column) + QLatin1Char(' ') +
           predicate(operador, caseWord(mode, word));
}

int lastLineContaining(const QStringList &lines, const QString &marker)
{
    int last = 0;
    for (int i = 0; i < lines.size(); ++i)
        if (lines.at(i).contains(marker))
            last = i;
    return last;
}

// With the WHERE marker at index 3, an old WHERE line at 4 and the ORDER BY marker at 5, entries 3
// and 4 are removed and rewritten, and the ORDER BY marker is at 5 again.
void placeWhereLine(nemra::db::Query &query, const QString &line)
{
    QStringList lines = query.sql();
    const int w = lastLineContaining(lines, whereMarker());
    const int o = lastLineContaining(lines, orderByMarker());
    // The WHERE marker and an earlier WHERE line go; the ORDER BY marker and a sort stay.
    if (o > w)
        lines.remove(w, o - w);
    lines.insert(w, whereMarker());
    lines.insert(w + 1, line);
    query.setSql(lines);
}

void placeOrderByLine(nemra::db::Query &query, const QString &fieldName)
{
    QStringList lines = query.sql();
    const int k = lastLineContaining(lines, orderByMarker());
    // Cuts the marker together with any earlier sort; both are written anew below, so sorts
    // replace one another.
    lines.resize(k);
    lines.append(orderByMarker());
    lines.append(QStringLiteral("ORDER BY ") + quoteIdentifier(fieldName));
    query.setSql(lines);
}

void search(nemra::db::Query &query, CaseMode mode, const QString &column, const QString &operador,
            const QString &word)
{
    placeWhereLine(query, whereLine(mode, column, operador, word));
    query.close();
    query.open();
}

// The WHERE line sits above the ORDER BY marker and is kept, so sorting does not undo a search.
void sortBy(nemra::db::Query &query, const QString &fieldName)
{
    placeOrderByLine(query, fieldName);
    query.close();
    query.open();
}

bool singleRow(nemra::db::Query &query)
{
    if (!query.isActive() || query.isEmpty())
        return false;
    // Moves to the first row before counting, so it is current both for a lone row and when the
    // action is aborted.
    query.first();
    if (query.recordCount() == 1)
        return true;
    nemra::ui::abort();
}

} // namespace lookup
