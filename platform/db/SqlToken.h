#pragma once
#include <QLatin1String>
#include <QString>

namespace nemra::db {

// A lexical token of Oracle-dialect SQL. Tokens cover the text without gaps: joining
// their texts gives the input back exactly.
struct SqlToken
{
    enum Kind {
        Space,       // blanks and line breaks
        Comment,     // -- to end of line, or /* ... */
        String,      // '...' with '' inside
        QuotedName,  // "..." with "" inside
        Word,        // identifiers and keywords: a letter or _ then letters, digits, _ $ #
        Number,      // 12, 1.5, .5, 1e3
        Bind,        // :name or :1 (text includes the colon)
        Operator,    // <= >= <> != ^= || :: := => and single-character operators
        Punct        // ( ) , ; .
    };

    Kind kind = Space;
    QString text;
    int position = 0;
    bool unterminated = false;  // a string, quoted name or comment that the text ends inside

    bool isSignificant() const { return kind != Space && kind != Comment; }
    bool isWord(QLatin1String word) const
    {
        return kind == Word && text.compare(word, Qt::CaseInsensitive) == 0;
    }
    bool isPunct(char c) const { return kind == Punct && text.size() == 1 && text.at(0) == QLatin1Char(c); }
    bool isOperator(QLatin1String op) const { return kind == Operator && text == op; }
    // The name of a Bind token (without the colon); of a quoted name, its content.
    QString bindName() const { return text.mid(1); }
    QString quotedContent() const;
};

} // namespace nemra::db
