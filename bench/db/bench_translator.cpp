// Translation time of long Oracle-dialect texts (no server needed): a megabyte of each
// shape that once took quadratic time, and of an ordinary report-like statement, at two
// sizes, so the ratio shows whether the time grows with the length or faster.
#include "db/OracleTranslator.h"

#include <QElapsedTimer>
#include <QString>
#include <QTextStream>

#include <functional>

using nemra::db::OracleTranslator;

namespace {

// Adds whole pieces until the length reaches `bytes`, so no clause is cut in half: a 4-character
// piece with `bytes` 10 gives 12. The piece must not be empty, or the loop would not end.
QString repeated(const QString &piece, qsizetype bytes)
{
    QString s;
    // Room for the last piece's overshoot, so the string does not reallocate as it grows.
    s.reserve(bytes + piece.size());
    while (s.size() < bytes)
        s += piece;
    return s;
}

QString manyBinds(qsizetype bytes)
{
    QString s = QStringLiteral("select 1 from dual where 1 = 1");
    // `arg` fills both markers with the same number (" and c0 = :p0"), so each bind has a name of
    // its own.
    for (int i = 0; s.size() < bytes; ++i)
        s += QStringLiteral(" and c%1 = :p%1").arg(i);
    return s;
}

// The caller builds the text beforehand, so only one translation is timed.
double seconds(const QString &text)
{
    QElapsedTimer timer;
    timer.start();
    const auto t = OracleTranslator::translate(text);
    const double s = timer.nsecsElapsed() / 1e9;
    // A reported error still counts as a result; only an empty one stops the program.
    if (t.statements.isEmpty() && t.error.isEmpty())
        qFatal("translation produced nothing");
    return s;
}

} // namespace

int main()
{
    QTextStream out(stdout);
    const qsizetype mb = 1 << 20;
    const struct
    {
        const char *name;
        // Takes the target length, so one shape can be built at both sizes.
        std::function<QString(qsizetype)> make;
    } shapes[] = {
        {"repeated CONNECT BY", [](qsizetype n) { return QStringLiteral("select level from t ") + repeated(QStringLiteral("connect by level <= 1 "), n); }},
        {"CONNECT BY over dual in subqueries", [](qsizetype n) { return QStringLiteral("select * from ") + repeated(QStringLiteral("(select level l from dual connect by level <= 3) x, "), n) + QStringLiteral("dual"); }},
        {"many binds", manyBinds},
        {"many comments", [](qsizetype n) { return QStringLiteral("select ") + repeated(QStringLiteral("/* c */ "), n) + QStringLiteral("1 from dual"); }},
        {"report-like statement", [](qsizetype n) { return repeated(QStringLiteral("SELECT NVL(SUM(I.VALOR), 0) V, TO_CHAR(D.DATA, 'MM') MES FROM NEMRA_FIS.ITEM I, NEMRA.DUAL D WHERE I.EMPRESA = :CODIGO_EMPRESA AND TRIM(I.CGC) = '' UNION ALL "), n) + QStringLiteral("SELECT 0, '' FROM DUAL"); }},
    };
    out << "shape; 256 KiB (s); 1 MiB (s); ratio (linear: about 4)\n";
    for (const auto &shape : shapes) {
        // Four times the text: quadratic work would give a ratio near 16.
        const double quarter = seconds(shape.make(mb / 4));
        const double whole = seconds(shape.make(mb));
        // A zero first time prints ratio 0 instead of dividing by it.
        out << shape.name << "; " << quarter << "; " << whole << "; " << (quarter > 0 ? whole / quarter : 0) << "\n";
        out.flush();
    }
    return 0;
}
