/*
 * Loads the fixture's SQL as administrator, connects the engine's "Data_Base" as the application
 * login, and turns each report run into plain rows.
 */
#include "ReversalFixture.h"

#include "data/ConnectSequence.h"
#include "reports/reversal/ReversalReportRun.h"

namespace nemra::test {

ReportSession::ReportSession(const ScratchDatabase &db, double empresa)
{
    const TestSettings &s = TestSettings::get();
    m_database = std::make_unique<nemra::db::Database>();
    m_database->setDatabaseName(QStringLiteral("Data_Base"));
    m_database->setParams({QStringLiteral("SERVER NAME=") + s.serverName(db.name()),
                           QStringLiteral("USER NAME=") + s.appUser, QStringLiteral("PASSWORD=") + s.appPassword});
    estornos::data::runConnectSequence(QStringLiteral("Data_Base"), s.rolePassword, empresa);
}

ReportSession::~ReportSession() = default;

void ReportSession::forgetDateFormat()
{
    // RESET touches this one setting, on the session that later queries by this name share.
    nemra::db::Query q;
    q.setDatabaseName(QStringLiteral("Data_Base"));
    q.setSqlText(QStringLiteral("RESET nemra.nls_date_format"));
    q.execSql();
}

ReversalFixture::ReversalFixture()
    : m_db(std::make_unique<ScratchDatabase>())
{
    sql(QString::fromUtf8(reversalFixtureSql()));
    m_session = std::make_unique<ReportSession>(*m_db, 10);
    m_run = std::make_unique<estornos::reversal::ReversalReportRun>();
}

// Defined here because unique_ptr needs the complete ReversalReportRun, which the header only
// forward-declares.
ReversalFixture::~ReversalFixture()
{
    // The scratch database goes last, after the session connected to it.
    m_run.reset();
    m_session.reset();
    m_db.reset();
}

std::vector<Row> ReversalFixture::run(int detalhe, int tipo, const QString &mes, double empresa)
{
    estornos::reversal::ReversalParameters p;
    // With empresa 11, only this parameter changes; the session was still connected with company
    // 10.
    p.codigoEmpresa = empresa;
    p.ano = 2024;
    p.mes = mes;
    p.detalhe = detalhe;
    p.tipo = tipo;
    return rowsOf(m_run->run(p));
}

} // namespace nemra::test
