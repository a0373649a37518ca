/*
 * Turns the two radio-group indexes into one of four prepared queries and gives it its values. The
 * constructor makes all four with their SQL, so a run only rebinds and reopens; bind() picks,
 * closes and binds, and run() adds the open. The Choice value ties the parts together, as it
 * selects the names, the statement and the slot in m_queries.
 */
#include "ReversalReportRun.h"

#include "reports/reversal/ReversalStatements.h"

#include "db/Query.h"

namespace estornos::reversal {

ReversalReportRun::ReversalReportRun(QObject *owner, const QString &databaseName)
{
    QObject *parent = owner ? owner : this;
    // The enum values 0 to 3 double as array indexes, so a fifth choice needs a larger m_queries
    // and a new loop end.
    for (int c = Analitico; c <= SinteticoEstornoCredito; ++c) {
        const auto choice = Choice(c);
        auto *q = new nemra::db::Query(parent);
        q->setObjectName(components(choice).query);
        q->setDatabaseName(databaseName);
        q->setSqlText(statement(choice));
        m_queries[c] = q;
    }
}

// The QPointers own nothing: queries made under an outside owner live on until that owner deletes
// them.
ReversalReportRun::~ReversalReportRun() = default;

ReversalReportRun::Choice ReversalReportRun::choose(int detalhe, int tipo)
{
    // An index of -1, a radio group with nothing selected, counts as the second choice: (0, -1)
    // gives AnaliticoEstornoCredito.
    if (detalhe == 0)
        return tipo == 0 ? Analitico : AnaliticoEstornoCredito;
    return tipo == 0 ? Sintetico : SinteticoEstornoCredito;
}

ReversalComponents ReversalReportRun::components(Choice choice)
{
    switch (choice) {
    case Analitico:
        return {QStringLiteral("Qr_RelatorioAnalitico"), QStringLiteral("DS_RelatorioAnalitico"),
                QStringLiteral("ppDBPpl_Analitico"), QStringLiteral("RB_RelatorioAnaliticos"), true};
    case AnaliticoEstornoCredito:
        return {QStringLiteral("Qr_RelatorioAnaliticoEstornoCredito"),
                QStringLiteral("DS_RelatorioAnaliticoEstornoCredito"), QStringLiteral("ppDBP_AnaliticoEstornoCredito"),
                QStringLiteral("RB_RelatorioAnaliticosEstornoCredito"), true};
    case Sintetico:
        return {QStringLiteral("Qr_RelatorioSintetico"), QStringLiteral("DS_RelatorioSintetico"),
                QStringLiteral("ppDBPpl_Sintetico"), QStringLiteral("RB_RelatorioSintetico"), false};
    // Leaves the last choice to the return below the switch, so every path returns a value.
    case SinteticoEstornoCredito:
        break;
    }
    return {QStringLiteral("Qr_RelatorioSinteticoEstornoCredito"), QStringLiteral("DS_RelatorioSinteticoEstornoCredito"),
            QStringLiteral("ppDBP_SinteticoEstornoCredito"), QStringLiteral("RB_RelatorioSinteticoEstornoCredito"),
            false};
}

QString ReversalReportRun::statement(Choice choice)
{
    switch (choice) {
    case Analitico:
        return sqlRelatorioAnalitico();
    case AnaliticoEstornoCredito:
        return sqlRelatorioAnaliticoEstornoCredito();
    case Sintetico:
        return sqlRelatorioSintetico();
    case SinteticoEstornoCredito:
        break;
    }
    return sqlRelatorioSinteticoEstornoCredito();
}

nemra::db::Query &ReversalReportRun::bind(const ReversalParameters &parameters)
{
    // Recorded before the open, so lastChoice() names this choice even when opening throws.
    m_last = choose(parameters.detalhe, parameters.tipo);
    nemra::db::Query &q = query(m_last);
    // Only the chosen query is closed; another one left open by an earlier run stays open.
    q.close();
    q.paramByName(QStringLiteral("CODIGO_EMPRESA")).setAsFloat(parameters.codigoEmpresa);
    q.paramByName(QStringLiteral("ANO")).setAsFloat(parameters.ano);
    q.paramByName(QStringLiteral("MES")).setAsString(parameters.mes);
    return q;
}

nemra::db::Query &ReversalReportRun::run(const ReversalParameters &parameters)
{
    nemra::db::Query &q = bind(parameters);
    q.open();
    return q;
}

} // namespace estornos::reversal
