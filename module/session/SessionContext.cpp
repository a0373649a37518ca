/*
 * Answers questions about the current database session, such as its company, user, clock and
 * permissions. Each function that asks the server makes a short-lived query on the shared
 * connection, binds its values if it has any, opens it and reads the answer from the row it gets.
 * Errors pass to the caller, except in LogotipoEmpresa, which turns them into "no logo".
 * LerParametrosSessao is the one that also changes data: it deletes the rows after reading them.
 */
#include "SessionContext.h"

#include "db/Field.h"
#include "db/Query.h"

#include <QByteArray>
#include <QStringList>

namespace {

// A query on the shared connection, released when it goes out of scope.
class SessionQuery : public nemra::db::Query
{
public:
    explicit SessionQuery(const QStringList &sql)
    {
        setDatabaseName(QStringLiteral("Data_Base"));
        setSql(sql);
    }
};

// Only a..z: accented letters stay as stored.
QString upperAscii(QString text)
{
    // The text is a copy, so the caller's string keeps its letters. For example "ação" becomes
    // "AçãO": a and o are changed, ç and ã are not.
    for (QChar &c : text) {
        const char16_t u = c.unicode();
        if (u >= u'a' && u <= u'z')
            c = QChar(char16_t(u - (u'a' - u'A')));
    }
    return text;
}

} // namespace

int EmpresaAtual()
{
    SessionQuery q({QStringLiteral("select NEMRA.PKG_NEMRA.Get_Empresa EMPRESA from dual")});
    q.open();
    nemra::db::Field *f = q.fieldByName(QStringLiteral("EMPRESA"));
    return f->isNull() ? 0 : f->asInteger();
}

QString NomeEmpresa(double empresa)
{
    if (empresa <= 0)
        return QStringLiteral("<Todas>");
    SessionQuery q({QStringLiteral("select RAZAO_SOCIAL NOME from NEMRA_FIS.EMPRESA WHERE Codigo_Empresa=:empresa")});
    q.paramByName(QStringLiteral("empresa")).setAsFloat(empresa);
    q.open();
    return upperAscii(q.fieldByName(QStringLiteral("NOME"))->asString());
}

std::optional<QImage> LogotipoEmpresa()
{
    // The query is made inside the try, so a failure to connect, run or read is caught here as
    // well as a bad picture.
    try {
        SessionQuery q({QStringLiteral("SELECT LOGOTIPO FROM NEMRA_FIS.EMPRESA"),
                        QStringLiteral(" WHERE CODIGO_EMPRESA = NEMRA.PKG_NEMRA.GET_EMPRESA")});
        q.open();
        if (q.isEmpty())
            return std::nullopt;
        nemra::db::Field *f = q.fieldByName(QStringLiteral("LOGOTIPO"));
        if (f->isNull())
            return std::nullopt;
        QImage image;
        // Naming the format makes Qt read the bytes as BMP instead of working out the format from
        // their start.
        if (!image.loadFromData(f->asBytes(), "BMP") || image.isNull())
            return std::nullopt;
        return image;
    } catch (...) {
        // No logo is no error: the report prints without one.
        return std::nullopt;
    }
}

QString UsuarioBanco()
{
    // USER is a reserved word in Oracle, so it can be a column alias only in quotes.
    SessionQuery q({QStringLiteral("select user \"USER\" from dual")});
    q.open();
    return q.fieldByName(QStringLiteral("USER"))->asString();
}

double DataHoraServidor()
{
    SessionQuery q({QStringLiteral("SELECT SYSDATE \"Data\" FROM DUAL")});
    q.open();
    return q.fieldByName(QStringLiteral("Data"))->asDays();
}

bool TemPermissao(const QString &direito, const QString &janela)
{
    SessionQuery q({QStringLiteral("select NEMRA.TEM_PERMISSAO(:direito, :janela) PERMISSAO from dual")});
    q.paramByName(QStringLiteral("direito")).setAsString(direito);
    q.paramByName(QStringLiteral("janela")).setAsString(janela);
    q.open();
    // Only the answer 1 grants the right; any other number counts as a refusal.
    return q.fieldByName(QStringLiteral("PERMISSAO"))->asInteger() == 1;
}

QString LerParametrosSessao()
{
    SessionQuery q({QStringLiteral("select * from nemra.nemra_session where name like '*BDE*%' order by n_value")});
    q.open();
    QStringList lines;
    // The two fields are looked up once and then give the values of whichever row the loop stands
    // on.
    nemra::db::Field *name = q.fieldByName(QStringLiteral("NAME"));
    nemra::db::Field *value = q.fieldByName(QStringLiteral("C_VALUE"));
    for (q.first(); !q.eof(); q.next()) {
        QString n = name->asString();
        // A row named "*BDE*EMPRESA" with the value 5 becomes the line "EMPRESA=5".
        n.remove(QStringLiteral("*BDE*"), Qt::CaseSensitive);
        lines.append(n + QLatin1Char('=') + value->asString());
    }
    QString text;
    for (const QString &line : lines)
        text += line + QStringLiteral("\r\n");

    // The lines are already gathered in text, so the query can be closed and used again for the
    // delete. If the delete throws, the caller gets the error and no text.
    q.close();
    q.setSql({QStringLiteral("delete nemra.nemra_session where name like '*BDE*%'")});
    q.execSql();
    return text;
}
