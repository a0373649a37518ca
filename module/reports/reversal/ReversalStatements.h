#pragma once
// The four statements of the reversal report, in the Oracle dialect the host database
// speaks (platform/db translates them for PostgreSQL). Each statement takes the named
// parameters :CODIGO_EMPRESA (number), :ANO (number) and :MES (text, "01".."12" or "00"
// for the whole year).
//
// Each statement is one WITH chain of named blocks: the month calendar (CALENDARIO), the
// same-CGC company set (COMPANY_SET), the value row sets, then the month figures and the
// rows the report prints. The blocks that several statements share are written once and
// inserted by name; `nemra-host export --print-sql` shows a statement as it is sent.
#include <QString>
#include <QStringView>

#include <initializer_list>
#include <span>

namespace estornos::reversal {

// Qr_RelatorioSintetico: one row per month of own consumption, billing, booked and
// returned ICMS, credit, factor and ICMS to reverse.
QString sqlRelatorioSintetico();
// Qr_RelatorioAnalitico: the items behind Qr_RelatorioSintetico, one row each, with the
// month's credit, factor and ICMS to reverse on every row.
QString sqlRelatorioAnalitico();
// Qr_RelatorioSinteticoEstornoCredito: per company and month, the credit under the
// benefit rules, the averages, the factor and the credit to reverse.
QString sqlRelatorioSinteticoEstornoCredito();
// Qr_RelatorioAnaliticoEstornoCredito: the items and invoices behind it, each row with
// its month's figures.
QString sqlRelatorioAnaliticoEstornoCredito();

// A named piece of statement text, inserted where a template says {NAME}.
struct SqlBlock
{
    QStringView name;
    QStringView text;
};

// Replaces every {NAME} of `sqlTemplate` (NAME made of A-Z, 0-9 and _) by the text of the
// block of that name, in one pass: inserted text is never searched again, so a block may
// itself contain braces. The second and following lines of an inserted block are indented
// to the column where its placeholder stood, so a block reads right wherever it goes.
// Braces that do not form such a placeholder are copied as they are. A placeholder
// without a block throws std::invalid_argument.
QString expandBlocks(QStringView sqlTemplate, std::span<const SqlBlock> blocks);
QString expandBlocks(QStringView sqlTemplate, std::initializer_list<SqlBlock> blocks);

} // namespace estornos::reversal
