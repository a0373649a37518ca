#include "OracleTranslator.h"

#include "SqlTokenizer.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QVector>

namespace nemra::db {

namespace {

using Tokens = QList<SqlToken>;

bool oneOf(const SqlToken &t, std::initializer_list<const char *> words)
{
    if (t.kind != SqlToken::Word)
        return false;
    for (const char *w : words)
        if (t.isWord(QLatin1String(w)))
            return true;
    return false;
}

bool isName(const SqlToken &t) { return t.kind == SqlToken::Word || t.kind == SqlToken::QuotedName; }

bool isComparison(const SqlToken &t)
{
    if (t.kind == SqlToken::Operator) {
        static const QSet<QString> ops = {QStringLiteral("="), QStringLiteral("<>"), QStringLiteral("!="),
                                          QStringLiteral("^="), QStringLiteral("<"), QStringLiteral("<="),
                                          QStringLiteral(">"), QStringLiteral(">=")};
        return ops.contains(t.text);
    }
    return t.isWord(QLatin1String("LIKE"));
}

// Words after a FROM-subquery's closing parenthesis that cannot be its alias.
bool cannotBeAlias(const SqlToken &t)
{
    return oneOf(t, {"WHERE", "GROUP", "HAVING", "ORDER", "UNION", "INTERSECT", "MINUS", "EXCEPT", "CONNECT",
                     "START", "JOIN", "INNER", "LEFT", "RIGHT", "FULL", "CROSS", "NATURAL", "ON", "USING", "FETCH",
                     "OFFSET", "LIMIT", "FOR", "WINDOW", "MODEL", "PIVOT", "UNPIVOT", "RETURNING", "THEN", "ELSE",
                     "END", "WHEN", "AND", "OR", "SELECT", "FROM", "INTO", "VALUES", "SET", "OUTER"});
}

QString quoteName(const QString &name)
{
    QString inner = name;
    inner.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + inner + QLatin1Char('"');
}

// The PostgreSQL spelling of one part of a name: unquoted parts fold to lower case.
QString postgresName(const SqlToken &t)
{
    if (t.kind == SqlToken::QuotedName)
        return OracleTranslator::postgresQuotedName(t.quotedContent());
    return t.text.toLower();
}

// Parameter numbering of one statement: $n per distinct name, compared without case.
struct Binds
{
    QStringList names;
    QHash<QString, int> numbers;  // case-folded name -> number (a text may hold thousands of binds)
    int number(const QString &name)
    {
        const QString key = name.toCaseFolded();
        const auto it = numbers.constFind(key);
        if (it != numbers.constEnd())
            return it.value();
        names.append(name);
        numbers.insert(key, int(names.size()));
        return int(names.size());
    }
};

// Translation of one statement (a token range without the anonymous-block frame).
class StatementTranslator
{
public:
    explicit StatementTranslator(const Tokens &tokens) : t(tokens)
    {
        const int n = int(t.size());
        out.resize(n);
        pre.resize(n);
        post.resize(n);
        depth.resize(n);
        match.fill(-1, n);
        clause.resize(n);
        scopeHasSelect.resize(n);
        nextSigAt.fill(-1, n);
        prevSigAt.fill(-1, n + 1);
        scopeOpen.fill(-1, n);
        fromOrSelectBefore.fill(-1, n);
        expressionStop.fill(n, n);
        for (int i = 0; i < n; ++i)
            out[i] = t.at(i).text;
        analyse();
    }

    QString run(Binds &binds)
    {
        singleTokens(binds);
        deleteWithoutFrom();
        packageNames();
        trimCalls();
        rowids();
        likeEscapes();
        subqueryAliases();
        connectByLevel();
        precomputedSubqueries();
        QString s;
        for (int i = 0; i < t.size(); ++i)
            s += pre.at(i) + out.at(i) + post.at(i);
        return s;
    }

private:
    // Every lookup below is a table built once in analyse(): a text of a megabyte must
    // translate in time proportional to its length.
    int nextSig(int i) const { return i < 0 ? firstSignificant : nextSigAt.at(i); }
    int prevSig(int i) const { return prevSigAt.at(i); }
    bool sigIsPunct(int i, char c) const { return i >= 0 && t.at(i).isPunct(c); }
    bool sigIsWord(int i, const char *w) const { return i >= 0 && t.at(i).isWord(QLatin1String(w)); }
    void blank(int from, int to)
    {
        for (int k = from; k <= to; ++k) {
            out[k].clear();
            pre[k].clear();
            post[k].clear();
        }
    }

    // Parenthesis depth and matching, the clause (SELECT, FROM, WHERE, ...) each token lies
    // in, per parenthesis level, and the tables the rewrites look things up in.
    void analyse()
    {
        struct Scope { QString clause; bool hasSelect = false; int open = -1; int fromOrSelect = -1; };
        QVector<Scope> stack{Scope{}};
        const int n = int(t.size());
        for (int i = 0; i < n; ++i) {
            const SqlToken &tok = t.at(i);
            if (tok.isPunct('(')) {
                depth[i] = int(stack.size()) - 1;
                clause[i] = stack.last().clause;
                scopeHasSelect[i] = stack.last().hasSelect;
                scopeOpen[i] = stack.last().open;
                fromOrSelectBefore[i] = stack.last().fromOrSelect;
                stack.append(Scope{QString(), false, i, -1});
                continue;
            }
            if (tok.isPunct(')')) {
                if (stack.size() > 1) {
                    const int open = stack.last().open;
                    stack.removeLast();
                    match[open] = i;
                    match[i] = open;
                }
                depth[i] = int(stack.size()) - 1;
                clause[i] = stack.last().clause;
                scopeHasSelect[i] = stack.last().hasSelect;
                scopeOpen[i] = stack.last().open;
                fromOrSelectBefore[i] = stack.last().fromOrSelect;
                continue;
            }
            Scope &top = stack.last();
            fromOrSelectBefore[i] = top.fromOrSelect;
            if (tok.kind == SqlToken::Word) {
                if (oneOf(tok, {"SELECT", "DELETE", "UPDATE", "INSERT"}))
                    top.hasSelect = true;
                if (oneOf(tok, {"SELECT", "FROM", "WHERE", "GROUP", "HAVING", "ORDER", "CONNECT", "START", "UNION",
                                "INTERSECT", "MINUS", "EXCEPT", "INTO", "VALUES", "SET", "ON", "USING",
                                "RETURNING", "WINDOW"}))
                    top.clause = tok.text.toUpper();
                else if (tok.isWord(QLatin1String("JOIN")))
                    top.clause = QStringLiteral("FROM");
                if (oneOf(tok, {"FROM", "SELECT"}))
                    top.fromOrSelect = i;
                if (oneOf(tok, {"OFFSET", "LIMIT", "FETCH"}) && top.open >= 0)
                    limitedScopes.insert(top.open);
            } else if (tok.isPunct(',') && top.clause == QLatin1String("ON")) {
                top.clause = QStringLiteral("FROM");
            }
            depth[i] = int(stack.size()) - 1;
            clause[i] = top.clause;
            scopeHasSelect[i] = top.hasSelect;
            scopeOpen[i] = top.open;
        }

        int next = -1;
        for (int i = n - 1; i >= 0; --i) {
            nextSigAt[i] = next;
            if (t.at(i).isSignificant())
                next = i;
        }
        firstSignificant = next;
        int prev = -1;
        for (int i = 0; i <= n; ++i) {
            prevSigAt[i] = prev;
            if (i < n && t.at(i).isSignificant())
                prev = i;
        }

        // Where an expression that starts at a token ends (see connectByLevel): the first
        // token at or after it that closes its parenthesis level, or ends the clause at that
        // level. Built from the right, one "nearest stop" per level.
        int levels = 0;
        for (int i = 0; i < n; ++i)
            levels = qMax(levels, depth.at(i) + 2);
        QVector<int> nearest(levels + 1, n);
        auto slot = [&nearest](int level) -> int & { return nearest[level]; };
        for (int i = n - 1; i >= 0; --i) {
            const SqlToken &tok = t.at(i);
            const int d = depth.at(i);
            if (tok.isPunct(')') && match.at(i) >= 0) {
                expressionStop[i] = slot(d);
                slot(d + 1) = i;  // the tokens inside end here
                continue;
            }
            if (tok.isPunct('(') && match.at(i) >= 0) {
                slot(d + 1) = n;
                expressionStop[i] = slot(d);
                continue;
            }
            if (tok.isPunct('(')) {  // never closed: its content runs to the end
                slot(d + 1) = n;
                expressionStop[i] = slot(d);
                continue;
            }
            if (tok.isSignificant() &&
                (tok.isPunct(';') || oneOf(tok, {"ORDER", "GROUP", "HAVING", "UNION", "INTERSECT", "MINUS", "EXCEPT",
                                                 "START", "WHERE", "FETCH", "FOR", "AND", "OR", "MODEL"})))
                slot(d) = i;
            expressionStop[i] = slot(d);
        }
    }

    // A token standing alone as an item of a select list (optionally followed by an alias).
    bool isSelectItem(int i, bool aliasAllowed = false) const { return isSelectItem(i, i, aliasAllowed); }
    // The same for the tokens first..last.
    bool isSelectItem(int first, int last, bool aliasAllowed) const
    {
        const int p = prevSig(first);
        int n = nextSig(last);
        const bool startsItem = p >= 0 && (oneOf(t.at(p), {"SELECT", "DISTINCT", "UNIQUE", "ALL"}) ||
                                           (t.at(p).isPunct(',') && clause.at(p) == QLatin1String("SELECT")));
        if (aliasAllowed && n >= 0 &&
            (t.at(n).kind == SqlToken::QuotedName || (t.at(n).kind == SqlToken::Word && !cannotBeAlias(t.at(n))))) {
            n = nextSig(n);
        }
        const bool endsItem = n < 0 || t.at(n).isWord(QLatin1String("FROM")) ||
                              (t.at(n).isPunct(',') && clause.at(n) == QLatin1String("SELECT"));
        return startsItem && endsItem;
    }

    void singleTokens(Binds &binds)
    {
        for (int i = 0; i < t.size(); ++i) {
            const SqlToken &tok = t.at(i);
            switch (tok.kind) {
            case SqlToken::Bind:
                out[i] = QLatin1Char('$') + QString::number(binds.number(tok.bindName()));
                break;
            case SqlToken::Word: {
                const bool sysdate = tok.isWord(QLatin1String("SYSDATE"));
                const bool user = tok.isWord(QLatin1String("USER"));
                if (!sysdate && !user)
                    break;
                const int p = prevSig(i), n = nextSig(i);
                if (sigIsPunct(p, '.') || sigIsPunct(n, '.') || sigIsPunct(n, '('))
                    break;
                out[i] = sysdate ? QStringLiteral("date_trunc('second', LOCALTIMESTAMP)")
                                 : QStringLiteral("session_user");
                if (isSelectItem(i))
                    post[i] = sysdate ? QStringLiteral(" AS sysdate") : QStringLiteral(" AS \"user\"");
                break;
            }
            case SqlToken::QuotedName:
                if (!tok.unterminated)
                    out[i] = quoteName(OracleTranslator::postgresQuotedName(tok.quotedContent()));
                break;
            case SqlToken::String:
                if (tok.text == QLatin1String("''")) {
                    const int p = prevSig(i), n = nextSig(i);
                    if ((p >= 0 && isComparison(t.at(p))) || (n >= 0 && isComparison(t.at(n))) ||
                        isSelectItem(i, true))
                        out[i] = QStringLiteral("NULL");
                }
                break;
            case SqlToken::Operator:
                if (tok.text == QLatin1String("^="))
                    out[i] = QStringLiteral("<>");
                break;
            case SqlToken::Comment:
                if (tok.text.startsWith(QLatin1String("/*")) && tok.text.indexOf(QLatin1String("/*"), 2) >= 0)
                    out[i] = QLatin1String("/*") + tok.text.mid(2).replace(QLatin1String("/*"), QLatin1String("/ *"));
                break;
            default:
                break;
            }
        }
    }

    void deleteWithoutFrom()
    {
        const int first = nextSig(-1);
        if (first < 0 || !t.at(first).isWord(QLatin1String("DELETE")))
            return;
        const int n = nextSig(first);
        if (n >= 0 && !t.at(n).isWord(QLatin1String("FROM")))
            post[first] += QStringLiteral(" FROM");
    }

    // schema.package.member -> schema.package__member
    void packageNames()
    {
        for (int i = 0; i < t.size(); ++i) {
            if (!isName(t.at(i)) || sigIsPunct(prevSig(i), '.'))
                continue;
            const int d1 = nextSig(i);
            if (!sigIsPunct(d1, '.'))
                continue;
            const int j = nextSig(d1);
            if (j < 0 || !isName(t.at(j)))
                continue;
            const int d2 = nextSig(j);
            if (!sigIsPunct(d2, '.'))
                continue;
            const int k = nextSig(d2);
            if (k < 0 || !isName(t.at(k)))
                continue;
            const int after = nextSig(k);
            if (sigIsPunct(after, '.') || t.at(k).isWord(QLatin1String("ROWID")))
                continue;
            const bool quoted = t.at(j).kind == SqlToken::QuotedName || t.at(k).kind == SqlToken::QuotedName;
            out[j] = quoted ? quoteName(postgresName(t.at(j)) + QLatin1String("__") + postgresName(t.at(k)))
                            : t.at(j).text + QLatin1String("__") + t.at(k).text;
            blank(j + 1, k);
            if (!sigIsPunct(after, '('))
                post[j] = QStringLiteral("()");
            i = k;
        }
    }

    void trimCalls()
    {
        for (int i = 0; i < t.size(); ++i) {
            if (!t.at(i).isWord(QLatin1String("TRIM")) || sigIsPunct(prevSig(i), '.'))
                continue;
            const int open = nextSig(i);
            if (!sigIsPunct(open, '(') || match.at(open) < 0)
                continue;
            pre[i] = QStringLiteral("NULLIF(") + pre[i];
            post[match.at(open)] += QStringLiteral(", '')");
        }
    }

    // ROWID (also qualified, t.ROWID): the row's physical address as text. It names the row
    // until the row is updated (or the table rewritten); PostgreSQL has it for tables, not
    // for views. Selected alone it keeps the column name ROWID.
    void rowids()
    {
        for (int i = 0; i < t.size(); ++i) {
            if (!t.at(i).isWord(QLatin1String("ROWID")) || sigIsPunct(nextSig(i), '('))
                continue;
            int start = i;
            while (sigIsPunct(prevSig(start), '.')) {
                const int q = prevSig(prevSig(start));
                if (q < 0 || !isName(t.at(q)))
                    break;
                start = q;
            }
            if (sigIsPunct(prevSig(start), '.'))
                continue;
            const int p = prevSig(start);
            if (p >= 0 && isAliasPosition(p))
                continue;  // a column alias named ROWID
            if (start == i) {
                out[i] = QStringLiteral("CAST(ctid AS text)");
            } else {
                pre[start] = QStringLiteral("CAST(") + pre[start];
                out[i] = QStringLiteral("ctid AS text)");
            }
            if (isSelectItem(start, i, false))
                post[i] += QStringLiteral(" AS rowid");
        }
    }

    // Whether a name right after token p would be an alias of what p ends.
    bool isAliasPosition(int p) const
    {
        const SqlToken &tok = t.at(p);
        if (tok.isWord(QLatin1String("AS")) || tok.isPunct(')') || tok.kind == SqlToken::String ||
            tok.kind == SqlToken::Number || tok.kind == SqlToken::QuotedName || tok.kind == SqlToken::Bind)
            return true;
        return tok.kind == SqlToken::Word &&
               !oneOf(tok, {"SELECT", "DISTINCT", "UNIQUE", "ALL", "WHERE", "AND", "OR", "NOT", "BY", "ON", "WHEN",
                            "THEN", "ELSE", "HAVING", "SET", "RETURNING", "IN", "IS", "LIKE", "BETWEEN", "CASE",
                            "PRIOR", "INTO", "VALUES", "USING", "EXISTS", "ANY", "SOME"});
    }

    // The last token of one operand starting at k: a literal, a bind, a (qualified) name, a
    // call or a parenthesised expression; -1 for anything else.
    int operandEnd(int k) const
    {
        if (k < 0)
            return -1;
        const SqlToken &tok = t.at(k);
        if (tok.isPunct('('))
            return match.at(k);
        if (tok.kind == SqlToken::String || tok.kind == SqlToken::Bind || tok.kind == SqlToken::Number)
            return k;
        if (!isName(tok) || oneOf(tok, {"CASE", "SELECT", "NOT", "PRIOR", "DISTINCT"}))
            return -1;
        int e = k;
        while (sigIsPunct(nextSig(e), '.') && nextSig(nextSig(e)) >= 0 && isName(t.at(nextSig(nextSig(e)))))
            e = nextSig(nextSig(e));
        if (sigIsPunct(nextSig(e), '('))
            return match.at(nextSig(e));
        return e;
    }

    // Oracle's LIKE has no escape character unless ESCAPE names one; PostgreSQL's is the
    // backslash. A pattern of literals, binds, names and calls joined by || gets ESCAPE ''
    // (a typed backslash then matches itself, and one at the end is no error).
    void likeEscapes()
    {
        for (int i = 0; i < t.size(); ++i) {
            if (!t.at(i).isWord(QLatin1String("LIKE")))
                continue;
            int e = operandEnd(nextSig(i));
            while (e >= 0 && nextSig(e) >= 0 && t.at(nextSig(e)).isOperator(QLatin1String("||")))
                e = operandEnd(nextSig(nextSig(e)));
            if (e < 0)
                continue;
            const int n = nextSig(e);
            const bool ends = n < 0 || (t.at(n).kind == SqlToken::Word && !t.at(n).isWord(QLatin1String("ESCAPE"))) ||
                              t.at(n).kind == SqlToken::QuotedName ||
                              t.at(n).isPunct(')') || t.at(n).isPunct(',') || t.at(n).isPunct(';') ||
                              isComparison(t.at(n));
            if (ends)
                post[e] += QStringLiteral(" ESCAPE ''");
        }
    }

    void subqueryAliases()
    {
        int counter = 0;
        for (int i = 0; i < t.size(); ++i) {
            if (!t.at(i).isPunct('(') || match.at(i) < 0)
                continue;
            const int p = prevSig(i), n = nextSig(i);
            if (p < 0 || n < 0 || !oneOf(t.at(n), {"SELECT", "WITH"}))
                continue;
            const SqlToken &before = t.at(p);
            const bool inFrom = (before.isWord(QLatin1String("FROM")) && scopeHasSelect.at(p)) ||
                                before.isWord(QLatin1String("JOIN")) ||
                                (before.isPunct(',') && clause.at(p) == QLatin1String("FROM"));
            if (!inFrom)
                continue;
            const int close = match.at(i);
            const int a = nextSig(close);
            const bool hasAlias = a >= 0 && ((t.at(a).kind == SqlToken::Word && !cannotBeAlias(t.at(a))) ||
                                             t.at(a).kind == SqlToken::QuotedName);
            if (!hasAlias)
                post[close] += QStringLiteral(" nemra_sq") + QString::number(++counter);
        }
    }

    // FROM dual CONNECT BY LEVEL <= n: rows 1..n with LEVEL as a column.
    void connectByLevel()
    {
        for (int i = 0; i < t.size(); ++i) {
            if (!t.at(i).isWord(QLatin1String("CONNECT")))
                continue;
            const int d = depth.at(i);
            const int by = nextSig(i);
            if (!sigIsWord(by, "BY"))
                continue;
            int lv = nextSig(by);
            if (sigIsWord(lv, "NOCYCLE"))
                lv = nextSig(lv);
            if (!sigIsWord(lv, "LEVEL"))
                continue;
            const int op = nextSig(lv);
            if (op < 0 || !(t.at(op).isOperator(QLatin1String("<=")) || t.at(op).isOperator(QLatin1String("<"))))
                continue;
            const int e0 = nextSig(op);
            if (e0 < 0)
                continue;
            const int stop = (t.at(e0).isPunct(')') && depth.at(e0) < d) ? e0 : expressionStop.at(e0);
            const int e1 = prevSig(stop);
            if (e1 < e0)
                continue;
            if (stop < t.size() && oneOf(t.at(stop), {"AND", "OR", "START"}))
                continue;  // a hierarchy condition of another form: not ours to rewrite
            // The FROM of the same query level and its single table reference.
            int from = fromOrSelectBefore.at(i);
            if (from >= 0 && !t.at(from).isWord(QLatin1String("FROM")))
                from = -1;
            if (from < 0)
                continue;
            int r = nextSig(from);
            if (r < 0 || !isName(t.at(r)))
                continue;
            while (sigIsPunct(nextSig(r), '.') && nextSig(nextSig(r)) >= 0 && isName(t.at(nextSig(nextSig(r)))))
                r = nextSig(nextSig(r));
            if (postgresName(t.at(r)) != QLatin1String("dual"))
                continue;
            const int alias = nextSig(r);
            if (alias >= 0 && alias < i && ((t.at(alias).kind == SqlToken::Word && !cannotBeAlias(t.at(alias))) ||
                                            t.at(alias).kind == SqlToken::QuotedName))
                r = alias;

            QString expr;
            for (int k = e0; k <= e1; ++k)
                expr += pre.at(k) + out.at(k) + post.at(k);
            expr = expr.trimmed();
            const bool below = t.at(op).text == QLatin1String("<");
            QString count;
            bool plain = false;
            const qlonglong literal = (e0 == e1 && t.at(e0).kind == SqlToken::Number) ? t.at(e0).text.toLongLong(&plain) : 0;
            if (plain)
                count = QString::number(below ? literal - 1 : literal);
            else if (below)
                count = QStringLiteral("CAST(ceil(%1) AS integer) - 1").arg(expr);
            else
                count = QStringLiteral("CAST(floor(%1) AS integer)").arg(expr);
            post[r] += QStringLiteral(" CROSS JOIN generate_series(1, %1) AS connect_by_level(level)").arg(count);
            blank(i, e1);
            fenceSubquery(i, d);
            i = e1;
        }
    }

    // A generated row set inside a subquery (the report statements' month calendar) gets
    // OFFSET 0: PostgreSQL then computes its few rows once instead of pulling their
    // expressions up into the outer query, where they would run once per joined row.
    void fenceSubquery(int connectIndex, int d)
    {
        if (d == 0)
            return;
        const int open = scopeOpen.at(connectIndex);
        if (open < 0 || match.at(open) < 0 || limitedScopes.contains(open) || fenced.contains(open))
            return;
        fenced.insert(open);
        const int close = match.at(open);
        pre[close] = QStringLiteral(" OFFSET 0") + pre[close];
    }

    // x IN (SELECT /*+ PRECOMPUTE_SUBQUERY */ ...): the hint asks Oracle to run the
    // (uncorrelated) subquery once and compare x with its rows as with a list of values.
    // PostgreSQL gets that comparison as x = ANY (ARRAY(SELECT ...)): the subquery becomes a
    // value worked out once per statement, before any row it filters is read, instead of a
    // join the planner may order badly (it knows nothing of how many rows the subquery
    // gives). NULLs compare the same way in both forms. NOT IN, and a hint anywhere else,
    // leave the text as it is.
    void precomputedSubqueries()
    {
        for (int i = 0; i < t.size(); ++i) {
            if (t.at(i).kind != SqlToken::Comment || !isPrecomputeHint(t.at(i).text))
                continue;
            const int select = prevSig(i);
            if (!sigIsWord(select, "SELECT"))
                continue;
            const int open = prevSig(select);
            if (!sigIsPunct(open, '(') || match.at(open) < 0)
                continue;
            const int in = prevSig(open);
            if (!sigIsWord(in, "IN") || sigIsWord(prevSig(in), "NOT"))
                continue;
            out[in] = QStringLiteral("= ANY");
            post[open] += QStringLiteral("ARRAY(");
            pre[match.at(open)] = QStringLiteral(")") + pre[match.at(open)];
        }
    }

    static bool isPrecomputeHint(const QString &comment)
    {
        if (!comment.startsWith(QLatin1String("/*+")))
            return false;
        static const QRegularExpression word(QStringLiteral("\\bPRECOMPUTE_SUBQUERY\\b"),
                                             QRegularExpression::CaseInsensitiveOption);
        return word.match(comment).hasMatch();
    }

    const Tokens &t;
    QVector<QString> out, pre, post;
    QVector<int> depth, match;
    QVector<QString> clause;
    QVector<bool> scopeHasSelect;
    QVector<int> nextSigAt, prevSigAt;   // next / previous significant token, -1 when none
    int firstSignificant = -1;
    QVector<int> scopeOpen;               // the '(' whose level a token lies in, -1 at the top
    QVector<int> fromOrSelectBefore;      // the last FROM or SELECT before a token on its level
    QVector<int> expressionStop;          // see analyse()
    QSet<int> limitedScopes;              // '(' of levels with OFFSET, LIMIT or FETCH
    QSet<int> fenced;
};

int firstSig(const Tokens &t, int from = 0)
{
    for (int i = from; i < t.size(); ++i)
        if (t.at(i).isSignificant())
            return i;
    return -1;
}

TranslatedStatement plainStatement(const Tokens &tokens)
{
    Binds binds;
    TranslatedStatement s;
    s.sql = StatementTranslator(tokens).run(binds);
    s.bindNames = binds.names;
    return s;
}

// A statement of an anonymous block that only names a routine: name[.name[.name]] [(...)]
bool isRoutineCall(const Tokens &t)
{
    int i = firstSig(t);
    if (i < 0 || !isName(t.at(i)))
        return false;
    if (oneOf(t.at(i), {"SELECT", "INSERT", "UPDATE", "DELETE", "MERGE", "COMMIT", "ROLLBACK", "SAVEPOINT", "SET",
                        "LOCK", "WITH", "CALL", "EXECUTE", "NULL", "IF", "FOR", "WHILE", "LOOP", "RETURN", "RAISE",
                        "DECLARE", "BEGIN", "END", "OPEN", "CLOSE", "FETCH", "EXIT", "GOTO"}))
        return false;
    int k = firstSig(t, i + 1);
    while (k >= 0 && t.at(k).isPunct('.')) {
        const int nm = firstSig(t, k + 1);
        if (nm < 0 || !isName(t.at(nm)))
            return false;
        k = firstSig(t, nm + 1);
    }
    if (k < 0)
        return true;
    if (!t.at(k).isPunct('('))
        return false;
    int depth = 0;
    for (; k < t.size(); ++k) {
        if (t.at(k).isPunct('('))
            ++depth;
        else if (t.at(k).isPunct(')') && --depth == 0)
            break;
    }
    return k < t.size() && firstSig(t, k + 1) < 0;
}

bool translateBlock(const Tokens &t, Translation &result)
{
    const int begin = firstSig(t);
    int last = -1;
    for (int i = int(t.size()) - 1; i >= 0; --i)
        if (t.at(i).isSignificant()) {
            last = i;
            break;
        }
    // Trailing "/" (SQL*Plus style) and ";" after END.
    while (last > begin && (t.at(last).isOperator(QLatin1String("/")) || t.at(last).isPunct(';'))) {
        int k = last - 1;
        while (k > begin && !t.at(k).isSignificant())
            --k;
        last = k;
    }
    if (last <= begin || !t.at(last).isWord(QLatin1String("END")))
        return false;

    QList<Tokens> parts;
    Tokens current;
    int depth = 0;
    for (int i = begin + 1; i < last; ++i) {
        const SqlToken &tok = t.at(i);
        if (tok.isPunct('('))
            ++depth;
        else if (tok.isPunct(')'))
            --depth;
        if (tok.isPunct(';') && depth <= 0) {
            parts.append(current);
            current.clear();
            depth = 0;
            continue;
        }
        current.append(tok);
    }
    parts.append(current);

    for (const Tokens &part : parts) {
        const int first = firstSig(part);
        if (first < 0)
            continue;
        if (part.at(first).isWord(QLatin1String("NULL")) && firstSig(part, first + 1) < 0)
            continue;  // PL/SQL's empty statement
        TranslatedStatement s = plainStatement(part);
        s.sql = s.sql.trimmed();
        if (isRoutineCall(part)) {
            if (!s.sql.endsWith(QLatin1Char(')')))
                s.sql += QStringLiteral("()");
            s.sql = QStringLiteral("CALL ") + s.sql;
        }
        result.statements.append(s);
    }
    result.transaction = result.statements.size() > 1;
    return true;
}

// SET ROLE r IDENTIFIED BY p: the password is checked by the server function and
// travels as a parameter, never in SQL text.
void translateSetRole(const QString &source, const Tokens &t, int setIndex, Translation &result)
{
    result.secret = true;
    int by = -1;
    for (int i = setIndex; i < t.size(); ++i)
        if (t.at(i).isWord(QLatin1String("IDENTIFIED"))) {
            const int n = firstSig(t, i + 1);
            if (n >= 0 && t.at(n).isWord(QLatin1String("BY")))
                by = n;
            break;
        }
    const int roleIndex = firstSig(t, firstSig(t, setIndex + 1) + 1);
    const int identified = roleIndex >= 0 ? firstSig(t, roleIndex + 1) : -1;
    const int byEnd = by >= 0 ? t.at(by).position + int(t.at(by).text.size()) : int(source.size());
    result.displayText = source.left(byEnd) + QStringLiteral(" ********");
    if (by < 0 || roleIndex < 0 || !isName(t.at(roleIndex)) || identified < 0 ||
        !t.at(identified).isWord(QLatin1String("IDENTIFIED"))) {
        result.error = QStringLiteral("invalid SET ROLE statement");
        return;
    }
    // The statement is the text "... IDENTIFIED BY " followed by the deployment's role
    // password as it is: everything after the one separating blank is the password, quotes,
    // semicolons and blanks included.
    int start = byEnd;
    if (start < source.size() && source.at(start).isSpace())
        ++start;
    const QString password = source.mid(start);
    const SqlToken &role = t.at(roleIndex);
    const QString oracleRole = role.kind == SqlToken::QuotedName ? role.quotedContent() : role.text.toUpper();

    TranslatedStatement check;
    check.sql = QStringLiteral("SELECT nemra.habilita_papel($1, $2)");
    check.fixedValues = {oracleRole, password};
    TranslatedStatement set;
    set.sql = QStringLiteral("SET ROLE ") + quoteName(postgresName(role));
    result.statements = {check, set};
}

} // namespace

QString OracleTranslator::postgresQuotedName(const QString &content)
{
    bool hasLetter = false;
    for (const QChar c : content) {
        if (c.isLower())
            return content;
        hasLetter = hasLetter || c.isLetter();
    }
    if (!hasLetter)
        return content;
    QString lower = content;
    for (QChar &c : lower)
        c = c.toLower();
    return lower;
}

Translation OracleTranslator::translate(const QString &oracleSql)
{
    Translation result;
    result.displayText = oracleSql;
    const Tokens tokens = SqlTokenizer::tokenize(oracleSql);
    const int first = firstSig(tokens);
    if (first < 0) {
        result.error = QStringLiteral("empty SQL statement");
        return result;
    }
    const SqlToken &head = tokens.at(first);
    const int second = firstSig(tokens, first + 1);
    if (head.isWord(QLatin1String("SET")) && second >= 0 && tokens.at(second).isWord(QLatin1String("ROLE"))) {
        bool identified = false;
        for (const SqlToken &tok : tokens)
            identified = identified || tok.isWord(QLatin1String("IDENTIFIED"));
        if (identified) {
            translateSetRole(oracleSql, tokens, first, result);
            return result;
        }
    }
    if (head.isWord(QLatin1String("BEGIN")) && translateBlock(tokens, result))
        return result;
    result.statements.append(plainStatement(tokens));
    return result;
}

QStringList OracleTranslator::parameterNames(const QString &oracleSql)
{
    const Tokens tokens = SqlTokenizer::tokenize(oracleSql);
    const int first = firstSig(tokens);
    const int second = first >= 0 ? firstSig(tokens, first + 1) : -1;
    if (second >= 0 && tokens.at(first).isWord(QLatin1String("SET")) && tokens.at(second).isWord(QLatin1String("ROLE")))
        return {};  // a role password is not a parameter, whatever it looks like
    Binds binds;
    for (const SqlToken &tok : tokens)
        if (tok.kind == SqlToken::Bind)
            binds.number(tok.bindName());
    return binds.names;
}

} // namespace nemra::db
