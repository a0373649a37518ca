#include "SqlTokenizer.h"

namespace nemra::db {

QString SqlToken::quotedContent() const
{
    if (kind != QuotedName && kind != String)
        return text;
    const QChar q = kind == QuotedName ? QLatin1Char('"') : QLatin1Char('\'');
    QString inner = text.mid(1);
    if (!unterminated && inner.endsWith(q))
        inner.chop(1);
    inner.replace(QString(2, q), QString(q));
    return inner;
}

namespace {

bool isWordStart(QChar c) { return c.isLetter() || c == QLatin1Char('_'); }
bool isWordChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$') || c == QLatin1Char('#');
}
bool isDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }

} // namespace

QList<SqlToken> SqlTokenizer::tokenize(const QString &sql)
{
    QList<SqlToken> out;
    const int n = int(sql.size());
    int i = 0;
    auto push = [&](SqlToken::Kind kind, int start, int end, bool unterminated = false) {
        SqlToken t;
        t.kind = kind;
        t.text = sql.mid(start, end - start);
        t.position = start;
        t.unterminated = unterminated;
        out.append(t);
    };
    while (i < n) {
        const QChar c = sql.at(i);
        const QChar d = i + 1 < n ? sql.at(i + 1) : QChar();
        const int start = i;
        if (c.isSpace()) {
            while (i < n && sql.at(i).isSpace())
                ++i;
            push(SqlToken::Space, start, i);
        } else if (c == QLatin1Char('-') && d == QLatin1Char('-')) {
            while (i < n && sql.at(i) != QLatin1Char('\n'))
                ++i;
            push(SqlToken::Comment, start, i);
        } else if (c == QLatin1Char('/') && d == QLatin1Char('*')) {
            // Oracle comments do not nest: the first */ ends it.
            const int close = int(sql.indexOf(QLatin1String("*/"), i + 2));
            i = close < 0 ? n : close + 2;
            push(SqlToken::Comment, start, i, close < 0);
        } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            bool closed = false;
            ++i;
            while (i < n) {
                if (sql.at(i) == c) {
                    if (i + 1 < n && sql.at(i + 1) == c) {
                        i += 2;
                        continue;
                    }
                    ++i;
                    closed = true;
                    break;
                }
                ++i;
            }
            push(c == QLatin1Char('\'') ? SqlToken::String : SqlToken::QuotedName, start, i, !closed);
        } else if (isWordStart(c)) {
            while (i < n && isWordChar(sql.at(i)))
                ++i;
            push(SqlToken::Word, start, i);
        } else if (isDigit(c) || (c == QLatin1Char('.') && i + 1 < n && isDigit(d))) {
            while (i < n && isDigit(sql.at(i)))
                ++i;
            if (i < n && sql.at(i) == QLatin1Char('.') && !(i + 1 < n && sql.at(i + 1) == QLatin1Char('.'))) {
                ++i;
                while (i < n && isDigit(sql.at(i)))
                    ++i;
            }
            if (i < n && (sql.at(i) == QLatin1Char('e') || sql.at(i) == QLatin1Char('E'))) {
                int j = i + 1;
                if (j < n && (sql.at(j) == QLatin1Char('+') || sql.at(j) == QLatin1Char('-')))
                    ++j;
                if (j < n && isDigit(sql.at(j))) {
                    i = j;
                    while (i < n && isDigit(sql.at(i)))
                        ++i;
                }
            }
            push(SqlToken::Number, start, i);
        } else if (c == QLatin1Char(':') && (isWordChar(d) && d != QLatin1Char('$') && d != QLatin1Char('#'))) {
            i += 1;
            while (i < n && isWordChar(sql.at(i)))
                ++i;
            push(SqlToken::Bind, start, i);
        } else {
            static const char *const twoChar[] = {"<=", ">=", "<>", "!=", "^=", "||", "::", ":=", "=>", "**"};
            bool matched = false;
            if (i + 1 < n) {
                for (const char *op : twoChar) {
                    if (c == QLatin1Char(op[0]) && d == QLatin1Char(op[1])) {
                        i += 2;
                        push(SqlToken::Operator, start, i);
                        matched = true;
                        break;
                    }
                }
            }
            if (!matched) {
                ++i;
                const bool punct = c == QLatin1Char('(') || c == QLatin1Char(')') || c == QLatin1Char(',') ||
                                   c == QLatin1Char(';') || c == QLatin1Char('.');
                push(punct ? SqlToken::Punct : SqlToken::Operator, start, i);
            }
        }
    }
    return out;
}

} // namespace nemra::db
