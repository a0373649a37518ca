#pragma once
// One run of the reversal report: the parameter set and the two choices in, the chosen
// statement opened on "Data_Base", its rows out. The report window and the host program's
// export both go through it.
//
// The four queries are children of the run object's owner (so a window finds them by their
// component names) and are made once; each run closes the chosen one, binds CODIGO_EMPRESA
// and ANO as floats and MES as text, in that order, and opens it. The query stays open for
// the caller to read (or for a report pipeline to close).
#include "db/Query.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <array>

namespace estornos::reversal {

// The report parameter set: the three bound values and the two radio-group choices.
struct ReversalParameters
{
    double codigoEmpresa = 0;  // CODIGO_EMPRESA
    double ano = 0;            // ANO
    QString mes;               // MES: "01".."12", or "00" for all months
    int detalhe = 1;           // RdG_Opcoes item: 0 analytic, any other synthetic
    int tipo = 0;              // RdG_Tipo item: 0 own consumption, any other credit reversal
};

// The components one choice uses.
struct ReversalComponents
{
    QString query;       // e.g. Qr_RelatorioAnalitico
    QString dataSource;  // e.g. DS_RelatorioAnalitico
    QString pipeline;    // e.g. ppDBPpl_Analitico
    QString report;      // e.g. RB_RelatorioAnaliticos
    bool analytic;       // the pipeline closes the query when the report is done with it
};

class ReversalReportRun : public QObject
{
    Q_OBJECT
public:
    // Which of the four: analytic own consumption, analytic credit reversal, synthetic own
    // consumption, synthetic credit reversal.
    enum Choice { Analitico, AnaliticoEstornoCredito, Sintetico, SinteticoEstornoCredito };

    // The queries are made with `owner` as their parent (this object when null) and run on
    // the database named `databaseName`. The owner must outlive the run object.
    explicit ReversalReportRun(QObject *owner = nullptr,
                               const QString &databaseName = QStringLiteral("Data_Base"));
    ~ReversalReportRun() override;

    // Only item 0 of each group is the first choice; any other index is the second.
    static Choice choose(int detalhe, int tipo);
    static ReversalComponents components(Choice choice);
    static QString statement(Choice choice);

    // Chooses, closes, binds and opens. Returns the open query (empty when no rows).
    // Database errors propagate as nemra::db::Error.
    nemra::db::Query &run(const ReversalParameters &parameters);
    // As run(), without the open: for a reader that opens the query itself.
    nemra::db::Query &bind(const ReversalParameters &parameters);

    nemra::db::Query &query(Choice choice) const { return *m_queries.at(choice); }
    // The choice of the last run (Sintetico before any).
    Choice lastChoice() const { return m_last; }

private:
    std::array<QPointer<nemra::db::Query>, 4> m_queries{};
    Choice m_last = Sintetico;
};

} // namespace estornos::reversal
