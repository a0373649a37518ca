/*
 * Builds the four reversal reports in code, as two families that share their header, footer and
 * report settings. Each RB_ function fills a table of names, positions and columns, and
 * buildSynthetic or buildAnalytic turns it into bands, labels, data texts and sums. Component
 * names are the link to the rest of the module: the header fill and the product column switch find
 * elements by them, so a renamed label or field must be renamed there too. makeReversalLayout
 * picks the builder for a choice, and makeReversalPipeline makes the pipeline for the same choice.
 */
#include "ReversalLayouts.h"

#include "reports/reversal/ReversalPipeline.h"

#include "report/Band.h"
#include "report/DBCalc.h"
#include "report/DBText.h"
#include "report/Group.h"
#include "report/Image.h"
#include "report/Label.h"
#include "report/Line.h"
#include "report/Report.h"
#include "report/Shape.h"
#include "report/SystemVariable.h"
#include "report/TextMetrics.h"
#include "report/db/QueryDataSource.h"

#include <algorithm>
#include <vector>

namespace estornos::reversal {

using namespace nemra::report;

namespace {

// Masks: "%" is a literal suffix, the queries deliver percentages already.
constexpr QLatin1String kMoney("#,0.00;-#,0.00");
constexpr QLatin1String kPercent2("#,0.00%;-#,0.00%");
constexpr QLatin1String kPercent3("#,0.000%;-#,0.000%");
// The module's short date format: issue dates carry a time of day the column has no room for.
constexpr QLatin1String kDate("dd/mm/yyyy");
constexpr QLatin1String kNoMask("");

constexpr Qt::Alignment kLeft = Qt::AlignLeft;
constexpr Qt::Alignment kRight = Qt::AlignRight;

// The tables hold plain char literals with accents, so they must be decoded as UTF-8; read as
// Latin-1, "Mês" would come out as "MÃªs".
QString str(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

// Labels size themselves to their text; a label is placed by the edge its alignment anchors
// inside [left, left + width] (the left edge when width is 0, the right edge when it is the
// column's right), so its box is the text's box.
Label *textLabel(Band *band, const QString &name, const QString &text, double left, double width,
                 Qt::Alignment align, double top, const QFont &font)
{
    const double w = TextMetrics(font).width(text);
    // A right-aligned text of width 18 in a column at 176.2, 21.0 wide, starts at 176.2 + 21.0 -
    // 18 = 179.2. When the text is wider than the column the same sums give a start left of the
    // column: a right-aligned text spills to the left, a centred one to both sides. fitCaptionRow
    // later corrects this for the column captions.
    double x = left;
    if (align & Qt::AlignRight)
        x = left + width - w;
    else if (align & Qt::AlignHCenter)
        x = left + (width - w) / 2;
    return band->addLabel(name, text, x, top, font, align, w);
}

Label *labelFrom(Band *band, const QString &name, const QString &text, double left, double top, const QFont &font)
{
    return textLabel(band, name, text, left, 0, kLeft, top, font);
}

// Passes the right edge as a column of width 0, so the start becomes right minus the text width: a
// text 12 wide that must end at 26.0 starts at 14.0.
Label *labelEndingAt(Band *band, const QString &name, const QString &text, double right, double top,
                     const QFont &font)
{
    return textLabel(band, name, text, right, 0, kRight, top, font);
}

// Column captions on one line keep their column's alignment, but a caption wider than its
// column must not run into the caption or the vertical rule to its left, nor out of the
// printable area: it is moved right just enough to clear them.
void fitCaptionRow(std::vector<Label *> captions, const std::vector<double> &separators, double printableWidth)
{
    // Two clearances, because a caption needs more room from another text than from a thin rule.
    constexpr double kCaptionGap = 0.8;   // between two captions
    constexpr double kSeparatorGap = 0.5; // from a vertical rule's centre line
    // The vector is a copy, so sorting leaves the caller's order alone. The right edge is the sort
    // key because a right-aligned caption that is too wide grows to the left: its left edge may
    // pass its neighbour's, while its right edge still tells which column it belongs to.
    std::sort(captions.begin(), captions.end(), [](const Label *a, const Label *b) {
        return a->left() + a->width() < b->left() + b->width();
    });
    // Starts one gap left of zero, so the first caption gets a lower limit of exactly 0 and may
    // touch the left margin.
    double previousRight = -kCaptionGap;
    for (Label *c : captions) {
        double lowest = std::max(0.0, previousRight + kCaptionGap);
        // A rule counts when it runs through the caption or lies less than 0.5 to the left of it.
        // With a rule at 85.4, a caption from 84.9 to 108.3 is hit (85.4 < 107.8 and 85.9 > 84.9)
        // and its limit becomes 85.9. A rule at or beyond the caption's right edge is left out,
        // since moving right would not clear it.
        for (double x : separators)
            if (x < c->left() + c->width() - kSeparatorGap && x + kSeparatorGap > c->left())
                lowest = std::max(lowest, x + kSeparatorGap);
        // The right margin wins over the gaps: with a printable width of 197.3, a caption 20 wide
        // whose limit is 178.0 is put at 177.3, even if that brings it closer to its left
        // neighbour.
        if (c->left() < lowest)
            c->setLeft(std::min(lowest, printableWidth - c->width()));
        // Taken after the move, so a shifted caption pushes the following one in turn.
        previousRight = c->left() + c->width();
    }
}

// ---------------------------------------------------------------- shared blocks

struct HeaderBlock
{
    // These four names must equal the ones headerComponents returns for the same layout; otherwise
    // fillReversalHeader throws when the report runs.
    const char *logo;
    const char *empresa, *ano, *mes; // value labels
    const char *title;
    // The title is placed by its right edge, so a longer title grows to the left, towards the
    // logo.
    double titleRight, titleTop, titlePt;
    double captionPt;
    double codeLeft, codeTop, codePt;
};

// Logo, title, rule, the company / year / month lines and the report code on its grey box.
void addHeaderBlock(Band *ph, const HeaderBlock &h, double printableWidth)
{
    // Stretched without keeping its proportions, the picture takes the whole 40.7 by 16.1 box
    // whatever its own shape.
    Image *logo = ph->addImage(str(h.logo), 1.1, 0.5, 40.7, 16.1);
    logo->setStretch(true);
    logo->setMaintainAspectRatio(false);
    logo->setCenter(true);
    logo->setTag(0); // set by the window once the logo has been loaded

    labelEndingAt(ph, QStringLiteral("ppLbl_Titulo"), str(h.title), h.titleRight, h.titleTop, arial(h.titlePt, true));
    ph->addLine(QStringLiteral("ppLine_Titulo"), 0, 18.0, printableWidth);

    const QFont italic = arial(h.captionPt, false, true);
    struct CaptionLine
    {
        // designText is only a placeholder: fillReversalHeader replaces it with the text of the
        // run.
        const char *captionName, *caption, *valueName, *designText;
        double top;
    };
    const CaptionLine lines[] = {
        {"ppLbl_RotuloEmpresa", "Empresa:", h.empresa, "LbEmpresa", 20.1},
        {"ppLbl_RotuloAnoCalendario", "Ano Calendário:", h.ano, "Lbl_AnoCalendario", 24.1},
        {"ppLbl_RotuloMes", "Mês:", h.mes, "Lbl_Mes", 27.8},
    };
    // Captions end at 26.0 and values begin at 26.7, which lines up all three rows on one gap. The
    // values are anchored on the left, so a long company name extends to the right and never over
    // its caption.
    for (const CaptionLine &l : lines) {
        labelEndingAt(ph, str(l.captionName), str(l.caption), 26.0, l.top, italic);
        labelFrom(ph, str(l.valueName), str(l.designText), 26.7, l.top, italic);
    }

    constexpr double kCodeWidth = 14.0, kCodeHeight = 5.0;
    ph->addShape(QStringLiteral("ppShape_Codigo"), h.codeLeft, h.codeTop, kCodeWidth, kCodeHeight,
                 QColor(215, 215, 215), 0);
    const QFont code = arial(h.codePt, true);
    // Centres the code in its box by the measured font height, so both font sizes in use (10 and
    // 9) sit in the middle: a height of 4.2 in the 5.0 box leaves 0.4 above.
    const double codeTop = h.codeTop + (kCodeHeight - TextMetrics(code).height()) / 2;
    labelFrom(ph, QStringLiteral("ppLbl_Codigo"), QStringLiteral("FIS007"), h.codeLeft + 1.9, codeTop, code);
}

struct FooterBlock
{
    const char *userName; // value label
    double height, textTop, pageTextTop;
    // The values ending in End are right edges of captions, those ending in From are left edges of
    // the values after them, and pageRight is the right edge of the page counter.
    double usuarioEnd, nameFrom, emissaoEnd, dateFrom, pageRight;
};

// Rule, software name, user, date and time of the run, "Página N de M" at the right margin.
void addFooterBlock(Band *pf, const FooterBlock &f, double printableWidth)
{
    pf->setObjectName(QStringLiteral("ppFooterBand1"));
    pf->setHeight(f.height);
    pf->addLine(QStringLiteral("ppLine_Rodape"), 0, 0.3, printableWidth);
    const QFont font = arial(7);
    labelFrom(pf, QStringLiteral("ppLbl_Software"), QStringLiteral("VELMORIX Software"), 0, f.textTop, font);
    labelEndingAt(pf, QStringLiteral("ppLbl_RotuloUsuario"), str("Usuário:"), f.usuarioEnd, f.textTop, font);
    // The caption text serves as a placeholder here too; the user's name takes its place when the
    // header is filled.
    labelFrom(pf, str(f.userName), str("Usuário:"), f.nameFrom, f.textTop, font);
    labelEndingAt(pf, QStringLiteral("ppLbl_RotuloEmissao"), str("Emissão:"), f.emissaoEnd, f.textTop, font);
    // The box is measured on a full date with a two-digit hour, so it is wide enough for the
    // longest moment the mask can print.
    const TextMetrics metrics(font);
    pf->addSystemVariable(QStringLiteral("ppSystemVariable_Emissao"), SystemVariable::Variable::PrintDateTime,
                          f.dateFrom, f.textTop, metrics.width(QStringLiteral("00/00/0000 00:00")), font, kLeft,
                          QStringLiteral("dd/mm/yyyy h:nn"));
    // Room for four-digit page numbers. The box starts at pageRight minus this width and is
    // right-aligned, so the counter ends at the margin whether it reads 1 of 1 or 120 of 350.
    const double pageWidth = metrics.width(str("Página 9999 de 9999"));
    pf->addSystemVariable(QStringLiteral("ppSystemVariable_Pagina"), SystemVariable::Variable::PageNofM,
                          f.pageRight - pageWidth, f.pageTextTop, pageWidth, font, kRight);
}

// What every layout shares besides its bands: the print job, devices, file output, outline
// and the regional settings of its figures.
Report *newReport(QObject *owner, const char *name, DataSource *source, int paperCode,
                  PageSetup::Orientation orientation, double bottomMargin)
{
    // The owner is handed on as the parent, so the report goes when the owner goes; callers keep a
    // plain pointer.
    auto *r = new Report(owner);
    r->setObjectName(str(name));
    // Paper, orientation and margins have to be set here, before the builders ask for
    // printableWidth(): rules, caption limits and free room are all worked out from that width.
    PageSetup &setup = r->pageSetup();
    setup.setPaperSizeCode(paperCode);
    setup.setOrientation(orientation);
    setup.setMargins(6.35, 6.35, 6.35, bottomMargin);
    setup.setDocumentName(QStringLiteral("Report"));
    setup.setPrinterName(QStringLiteral("Default"));
    r->setDeviceType(Report::DeviceType::Screen);
    r->setAllowPrintToFile(true);
    r->setDefaultFileDeviceType(QStringLiteral("PDF"));
    r->setTextFileName(QStringLiteral("($MyDocuments)\\Report.pdf"));
    r->setShowPrintDialog(true);
    r->setOutlineEnabled(true);
    r->setLocale(reversalLocale());
    r->setDataSource(source);
    r->pageHeader()->setObjectName(QStringLiteral("ppHeaderBand1"));
    r->detail()->setObjectName(QStringLiteral("ppDetailBand1"));
    r->summary()->setObjectName(QStringLiteral("ppSummaryBand1"));
    return r;
}

// ---------------------------------------------------------------- synthetic layouts

struct UpperCaption
{
    const char *name, *text;
    double from, to;     // centred over
    // The underline has its own span because it may differ from the one the text is centred over,
    // as in the credit-reversal layout (131.9 to 220.3 for the text, 133.8 to 220.7 for the line).
    // No line is drawn unless lineTo is greater than lineFrom.
    double lineFrom, lineTo; // its underline
};

// The field name is also the suffix of the component names (ppLbl_, ppDBT_, DBCalc_), so a field
// may appear only once in a layout. Captions may repeat: the two "Média" columns stay apart by
// their fields.
struct SyntheticColumn
{
    const char *caption;
    const char *field;
    QLatin1String mask;
    Qt::Alignment align;
    double left, width;
    // Totals print with the money mask whatever the column's own mask is, so this is set for money
    // columns only; a sum of the monthly factors would mean nothing.
    bool total;
};

struct SyntheticLayout
{
    const char *name;
    PageSetup::Orientation orientation;
    HeaderBlock header;
    FooterBlock footer;
    std::vector<UpperCaption> upper;
    // Used twice: a vertical rule is drawn at each position, and fitCaptionRow keeps the captions
    // clear of the same positions.
    std::vector<double> separators;
    std::vector<SyntheticColumn> columns;
};

// One line per row under a two-level column header in the page header; grand totals in
// the summary band, each under its column.
Report *buildSynthetic(QObject *owner, DataSource *source, const SyntheticLayout &s)
{
    Report *r = newReport(owner, s.name, source, 9, s.orientation, 12.192);
    const double width = r->pageSetup().printableWidth();

    Band *ph = r->pageHeader();
    // The height must hold all that is placed below: the vertical rules end at 40.2 and the
    // closing rule lies at 40.0.
    ph->setHeight(40.481);
    addHeaderBlock(ph, s.header, width);
    ph->addLine(QStringLiteral("ppLine_CabecalhoColunas"), 0, 32.2, width);
    ph->addLine(QStringLiteral("ppLine_FimCabecalhoColunas"), 0, 40.0, width);
    int n = 0;
    for (double x : s.separators)
        ph->addLine(QStringLiteral("ppLine_Separador%1").arg(++n), x, 32.3, 40.2 - 32.3, Qt::Vertical);
    const QFont bold7 = arial(7, true);
    // Restarted for the underlines. It counts the lines actually drawn, not the captions, so
    // ppLine_Grupo numbers have no holes.
    n = 0;
    for (const UpperCaption &u : s.upper) {
        // "Faturamento" between 17.3 and 85.4 is centred on 51.35: a text 14 wide starts at 17.3 +
        // (68.1 - 14) / 2 = 44.35.
        textLabel(ph, str(u.name), str(u.text), u.from, u.to - u.from, Qt::AlignHCenter, 33.3, bold7);
        if (u.lineTo > u.lineFrom)
            ph->addLine(QStringLiteral("ppLine_Grupo%1").arg(++n), u.lineFrom, 36.5, u.lineTo - u.lineFrom);
    }

    Band *detail = r->detail();
    detail->setHeight(3.44);
    const QFont regular7 = arial(7);
    Band *summary = r->summary();
    summary->setHeight(4.763);
    summary->addLine(QStringLiteral("ppLine_Total"), 0, 0.4, width);
    summary->addLine(QStringLiteral("ppLine_FimTotal"), 0, 4.5, width);
    labelFrom(summary, QStringLiteral("ppLbl_Total"), QStringLiteral("TOTAL"), 0.0, 1.1, bold7);
    // Collected first and fitted after the loop, because the place of one caption depends on where
    // its left neighbour ends up. The upper captions are not part of this row.
    std::vector<Label *> captions;
    for (const SyntheticColumn &c : s.columns) {
        const QString field = str(c.field);
        captions.push_back(
            textLabel(ph, QStringLiteral("ppLbl_") + field, str(c.caption), c.left, c.width, c.align, 36.8, bold7));
        detail->addDBText(QStringLiteral("ppDBT_") + field, field, c.left, 0.1, c.width, regular7, c.align, c.mask);
        // No group is passed, so the sum runs over the whole report; buildAnalytic passes its type
        // group to restart the sum there.
        if (c.total)
            summary->addDBCalc(QStringLiteral("DBCalc_") + field, field, c.left, 1.1, c.width, bold7, kRight, kMoney);
    }
    fitCaptionRow(captions, s.separators, width);
    addFooterBlock(r->pageFooter(), s.footer, width);
    return r;
}

// ---------------------------------------------------------------- analytic layouts

struct AnalyticColumn
{
    // Given separately from the field, unlike in the synthetic layouts: the field CODIGO_PRODUTO
    // goes with ppLbl_CodigoProduto. productColumnComponents lists the caption names in exactly
    // this spelling.
    const char *captionName;
    const char *caption;
    // Separate from the value's alignment because the two can differ: the CST and CFOP captions
    // stand on the left over right-aligned values.
    Qt::Alignment captionAlign;
    const char *field;
    QLatin1String mask;
    Qt::Alignment align;
    double left, width;
    bool oncePerInvoice;
};

// A sum has its own box, wider than its column so that larger figures fit, and grows to the left.
// Its right edge should meet the column's: for VALOR_CONTABIL in RB_RelatorioAnaliticos, 124.0 +
// 38.9 and 139.6 + 23.3 both give 162.9.
struct TypeSum
{
    const char *field;
    double left, width;
};

struct AnalyticLayout
{
    const char *name;
    const char *groupMes, *groupTipo, *groupNota;
    HeaderBlock header;
    FooterBlock footer;
    double monthHeaderPt;
    // Month footer: captions and values, each caption ending where its value begins.
    double monthCaptionPt, monthValuePt, monthCaptionTop, monthValueTop;
    // The credit and factor values start at 98.3 and 157.0, fixed in buildAnalytic, so creditoEnd
    // and fatorEnd must stay below those. Only the last value takes its start from the table.
    double creditoEnd, fatorEnd, estornarEnd, estornarLeft;
    QLatin1String fatorMask;
    double captionPt;
    double detailPt;
    std::vector<AnalyticColumn> columns;
    double typeFooterHeight, sumPt;
    std::vector<TypeSum> sums;
};

// buildAnalytic recognises the column by this text. If the caption in a table is reworded without
// changing it here, the column silently loses its larger font.
const char *const kValorIcmsCaption = "Valor ICMS";

// How far a text column's value may run past its box before it is cut: into the gap on
// the side its alignment leaves free, when the neighbour there does not grow into the
// same gap (a right-aligned neighbour on the left, a left-aligned one on the right).
double freeRoomBeside(const std::vector<AnalyticColumn> &columns, const AnalyticColumn &c, double printableWidth)
{
    constexpr double kGap = 0.8;
    const bool right = c.align & Qt::AlignRight;
    // Without a neighbour on the free side, the edge of the printable area is the limit.
    double edge = right ? 0.0 : printableWidth;
    bool free = true;
    for (const AnalyticColumn &o : columns) {
        if (&o == &c)
            continue;
        // Keeps the nearest column that ends to the left. CATEGORIA at 57.0 in
        // RB_RelatorioAnaliticos finds DATA_EMISSAO ending at 54.2; that one is right-aligned too,
        // so the gap of 2.8 is free and 2.8 - 0.8 = 2.0 may be used. SERIE gets 0, since ESPECIE
        // on its left is left-aligned and grows into the same gap.
        if (right && o.left + o.width <= c.left && o.left + o.width >= edge) {
            edge = o.left + o.width;
            free = bool(o.align & Qt::AlignRight);
        } else if (!right && o.left >= c.left + c.width && o.left <= edge) {
            edge = o.left;
            free = !(o.align & Qt::AlignRight);
        }
    }
    if (!free)
        return 0;
    const double gap = right ? c.left - edge : edge - (c.left + c.width);
    // A gap narrower than 0.8 would come out negative: CODIGO_PRODUTO at 70.0 after a column
    // ending at 69.4 has 0.6, which gives 0 and no extra room.
    return std::max(0.0, gap - kGap);
}

// Month, type and invoice groups; the type header carries the column captions and is
// printed again on continuation pages; an invoice is kept on one page, and its
// document fields print on its first line only.
Report *buildAnalytic(QObject *owner, DataSource *source, const AnalyticLayout &a)
{
    Report *r = newReport(owner, a.name, source, 1, PageSetup::Orientation::Landscape, 6.35);
    const double width = r->pageSetup().printableWidth();
    // Right end of the rules in the type and month footers, and of the last value in the month
    // footer.
    constexpr double kFooterRule = 266.2;

    Band *ph = r->pageHeader();
    ph->setHeight(31.485);
    addHeaderBlock(ph, a.header, width);
    ph->addLine(QStringLiteral("ppLine_FimCabecalho"), 0, 31.2, width);

    // The groups are added from the outside in: month, type, invoice. The rows have to arrive in
    // that order too, because a group breaks where its field changes; a month scattered over the
    // result would print as several months.
    Group *mes = r->addGroup(QStringLiteral("MES"), str(a.groupMes));
    mes->setReprintHeaderOnNewPage(true);
    Group *tipo = r->addGroup(QStringLiteral("TIPO"), str(a.groupTipo));
    tipo->setReprintHeaderOnNewPage(true);
    Group *nota = r->addGroup(QStringLiteral("ID_NOTA_FISCAL"), str(a.groupNota));
    nota->setKeepTogether(true);
    nota->setReprintHeaderOnNewPage(false);

    // Month header: the month's name between two rules.
    Band *mh = mes->header();
    mh->setObjectName(QStringLiteral("ppGroupHeaderBand4"));
    mh->setHeight(4.763);
    mh->addLine(QStringLiteral("ppLine_Mes"), 0, 0.0, width);
    const QFont monthFont = arial(a.monthHeaderPt, true);
    mh->addDBText(QStringLiteral("ppDBT_MES_EXTENSO"), QStringLiteral("MES_EXTENSO"), 0.6,
                  (4.2 - TextMetrics(monthFont).height()) / 2, 78.1, monthFont);
    mh->addLine(QStringLiteral("ppLine_FimMes"), 0, 4.2, width);

    // Type header: the type, then the column captions between rules; it follows its
    // content, so captions the window hides give their room back.
    Band *th = tipo->header();
    th->setObjectName(QStringLiteral("ppGroupHeaderBand5"));
    th->setHeight(8.731);
    th->setPrintHeight(Band::PrintHeight::Dynamic);
    const QFont typeFont = arial(9, true);
    th->addDBText(QStringLiteral("ppDBT_TIPO"), QStringLiteral("TIPO"), 0.6, (4.2 - TextMetrics(typeFont).height()) / 2,
                  78.1, typeFont)
        ->setElide(true);
    th->addLine(QStringLiteral("ppLine_Tipo"), 0, 4.2, width);
    th->addLine(QStringLiteral("ppLine_FimTipo"), 0, 8.6, width);

    Band *detail = r->detail();
    detail->setHeight(3.44);
    const QFont detailFont = arial(a.detailPt);
    std::vector<Label *> captions;
    for (const AnalyticColumn &c : a.columns) {
        // Only the credit-reversal layout is affected: its captions are 8, so "Valor ICMS" is set
        // in 9. In the other layout all captions are 9 already.
        const bool bigger = qstrcmp(c.caption, kValorIcmsCaption) == 0 && a.captionPt < 9;
        captions.push_back(textLabel(th, str(c.captionName), str(c.caption), c.left, c.width, c.captionAlign, 4.8,
                                     arial(bigger ? 9 : a.captionPt)));
        const QString field = str(c.field);
        // Values with a mask are never cut, since a shortened amount or date would read as a
        // different one; only columns without a mask get the elision below.
        DBText *t = detail->addDBText(QStringLiteral("ppDBT_") + field, field, c.left, 0.1, c.width, detailFont,
                                      c.align, c.mask);
        // Texts from the database may be longer than their column: cut, not overprinted.
        if (c.mask.isEmpty())
            t->setElide(true, freeRoomBeside(a.columns, c, width));
        if (c.oncePerInvoice) {
            t->setSuppressRepeatedValues(true);
            // Restarting at the invoice matters when neighbours share a value: two invoices in a
            // row with the same series each print it on their first line. Without it the second
            // would look as if it had none.
            t->setSuppressResetGroup(nota);
        }
    }
    // These layouts have no vertical rules, so only the captions and the margins limit each other.
    fitCaptionRow(captions, {}, width);

    // Type footer: the type's sums, restarting at each type (and so each month).
    Band *tf = tipo->footer();
    tf->setObjectName(QStringLiteral("ppGroupFooterBand5"));
    tf->setHeight(a.typeFooterHeight);
    tf->addLine(QStringLiteral("ppLine_TotalTipo"), 0, 0.1, kFooterRule);
    for (const TypeSum &s : a.sums) {
        const QString field = str(s.field);
        tf->addDBCalc(QStringLiteral("DBCalc_") + field, field, s.left, 1.1, s.width, arial(a.sumPt, true), kRight,
                      kMoney, tipo);
    }

    // Month footer: the month's credit, factor and ICMS to reverse, which every row of
    // the month carries (data fields, not sums).
    Band *mf = mes->footer();
    mf->setObjectName(QStringLiteral("ppGroupFooterBand4"));
    mf->setHeight(9.525);
    mf->addLine(QStringLiteral("ppLine_TotalMes"), 0, 0.1, kFooterRule);
    const QFont caption = arial(a.monthCaptionPt, true);
    const QFont value = arial(a.monthValuePt, true);
    // Captions and values may have different font sizes, so each has its own top to make them look
    // level: 9 at 1.1 beside 8 at 1.3 in RB_RelatorioAnaliticos.
    const double ct = a.monthCaptionTop, vt = a.monthValueTop;
    textLabel(mf, QStringLiteral("ppLbl_TotalMes"), str("Total Mês"), 0.0, 14.6, kRight, ct, caption);
    // The suffix keeps this name apart from ppDBT_MES_EXTENSO in the month header, which shows the
    // same field; a search by name would otherwise find two.
    mf->addDBText(QStringLiteral("ppDBT_MES_EXTENSO_Total"), QStringLiteral("MES_EXTENSO"), 15.0, ct, 50.0, caption);
    labelEndingAt(mf, QStringLiteral("ppLbl_TotalCredito"), str("Crédito"), a.creditoEnd, ct, caption);
    mf->addDBText(QStringLiteral("ppDBT_CREDITO"), QStringLiteral("CREDITO"), 98.3, vt, 40.0, value, kLeft, kMoney);
    labelEndingAt(mf, QStringLiteral("ppLbl_TotalFator"), QStringLiteral("Fator"), a.fatorEnd, ct, caption);
    mf->addDBText(QStringLiteral("ppDBT_FATOR"), QStringLiteral("FATOR"), 157.0, vt, 40.0, value, kLeft, a.fatorMask);
    labelEndingAt(mf, QStringLiteral("ppLbl_TotalIcmsEstornar"), QStringLiteral("ICMS Estornar"), a.estornarEnd, ct,
                  caption);
    // The width is what remains up to the footer rule: 266.2 - 243.7 = 22.5 in
    // RB_RelatorioAnaliticos.
    mf->addDBText(QStringLiteral("ppDBT_ICMS_ESTORNAR"), QStringLiteral("ICMS_ESTORNAR"), a.estornarLeft, vt,
                  kFooterRule - a.estornarLeft, value, kLeft, kMoney);

    // The invoice group only breaks and keeps together: no bands of its own.
    nota->header()->setObjectName(QStringLiteral("ppGroupHeaderBand6"));
    nota->header()->setHeight(0);
    nota->footer()->setObjectName(QStringLiteral("ppGroupFooterBand6"));
    nota->footer()->setHeight(0);

    addFooterBlock(r->pageFooter(), a.footer, width);
    return r;
}

} // namespace

QLocale reversalLocale()
{
    // The masks are written with a comma for thousands and a point for decimals; this locale
    // supplies the printed signs, so 1234.5 under the money mask reads 1.234,50.
    return QLocale(QLocale::Portuguese, QLocale::Brazil);
}

Report *RB_RelatorioSintetico(QObject *owner, DataSource *source)
{
    // The values are matched to the struct members by position, so a new member must be added at
    // the same place in every table. After the title come its right edge, top and size, the
    // caption size, then the code box's left, top and size. The box starts at 183.3 and is 14.0
    // wide, so it ends at 197.3; it ends at 32.1 downwards, just above the column rule at 32.2.
    const SyntheticLayout s{
        "RB_RelatorioSintetico",
        PageSetup::Orientation::Portrait,
        {"ppImage1", "ppLbEmpresa", "ppLbl_AnoCalendario", "ppLbl_Mes",
         " Relatório Sintético de Estornos Consumo Próprio", 197.1, 10.8, 14, 8, 183.3, 27.1, 10},
        {"ppLbl_NomeUsuario", 4.498, 1.3, 1.3, 105.3, 106.6, 146.3, 147.4, 197.3},
        {{"ppLbl_Faturamento", "Faturamento", 17.3, 85.4, 17.3, 85.4},
         {"ppLbl_IcmsInsumos", "ICMS - INSUMOS", 85.4, 157.8, 85.4, 158.2}},
        {17.3, 85.4, 158.2, 174.9},
        {
            {"Mês", "MES_EXTENSO", kNoMask, kLeft, 0.8, 14.0, false},
            {"Consumo Próprio", "CONSUMO_PROPRIO", kMoney, kRight, 17.6, 24.2, true},
            {"Total Faturamento", "FATURAMENTO", kMoney, kRight, 58.2, 24.6, true},
            {"Escriturado", "ESCRITURADO", kMoney, kRight, 86.8, 21.5, true},
            {"Devolução", "DEVOLUCAO", kMoney, kRight, 111.6, 21.5, true},
            {"Crédito", "CREDITO", kMoney, kRight, 135.1, 21.5, true},
            {"Fator", "FATOR", kPercent3, kRight, 158.1, 15.2, false},
            {"ICMS a Estornar", "ICMS_ESTORNAR", kMoney, kRight, 176.2, 21.0, true},
        },
    };
    return buildSynthetic(owner, source, s);
}

Report *RB_RelatorioSinteticoEstornoCredito(QObject *owner, DataSource *source)
{
    const SyntheticLayout s{
        "RB_RelatorioSinteticoEstornoCredito",
        PageSetup::Orientation::Landscape,
        {"ppImg_SinteticoEstornoEmpresa", "ppLbl_SinteticoEstornoEmpresa", "ppLbl_SinteticoEstornoAnoCalendario",
         "ppLbl_SinteticoEstornoMes", "Estornos de Créditos Proporcional as Saídas Beneficiadas Sintético", 283.8,
         10.8, 14, 8, 269.8, 27.1, 10},
        {"ppLbl_SinteticoEstornoNomeUsuario", 4.498, 1.3, 1.3, 105.3, 106.6, 170.3, 171.4, 283.8},
        {{"ppLbl_Faturamento", "FATURAMENTO", 17.1, 132.7, 17.1, 133.8},
         {"ppLbl_IcmsInsumos", "ICMS - INSUMOS", 131.9, 220.3, 133.8, 220.7}},
        {17.1, 133.8, 220.7},
        {
            {"Mês", "MES_EXTENSO", kNoMask, kLeft, 0.8, 14.0, false},
            {"Saídas Beneficiadas", "SAIDA_BENEFICIADAS", kMoney, kRight, 17.6, 22.6, true},
            {"Média", "MEDIA_SAIDAS", kMoney, kRight, 44.1, 22.6, true},
            {"Saídas sem Retorno", "SAIDA_SEM_RETORNO", kMoney, kRight, 75.6, 24.6, true},
            {"Média", "MEDIA_SEM_RETORNO", kMoney, kRight, 109.5, 22.5, true},
            {"Escriturado", "ESCRITURADO", kMoney, kRight, 141.9, 21.5, true},
            {"Devolução", "DEVOLUCAO", kMoney, kRight, 166.8, 21.5, true},
            {"Crédito", "CREDITO", kMoney, kRight, 197.8, 21.5, true},
            {"Fator", "FATOR", kPercent2, kRight, 221.7, 12.1, false},
            {"Estorno", "ESTORNO", kMoney, kRight, 236.0, 20.4, true},
            {"Apropriado", "CREDITO_APROPRIADO", kMoney, kRight, 262.7, 21.0, true},
        },
    };
    Report *r = buildSynthetic(owner, source, s);
    // "Crédito" over "Apropriado", on the upper caption line.
    auto *apropriado = r->findChild<Label *>(QStringLiteral("ppLbl_CREDITO_APROPRIADO"));
    // The caption exists because the column CREDITO_APROPRIADO is in the table above; the pointer
    // is not checked, so removing or renaming that column means changing these lines as well. The
    // move comes after fitCaptionRow has run and is not fitted again. Both words end at 283.6, so
    // they stand flush on the right.
    apropriado->setLeft(283.6 - apropriado->width());
    labelEndingAt(r->pageHeader(), QStringLiteral("ppLbl_CreditoApropriado"), str("Crédito"), 283.6, 33.3,
                  arial(7, true));
    return r;
}

Report *RB_RelatorioAnaliticos(QObject *owner, DataSource *source)
{
    // After the footer come the month header size, then caption size, value size and their two
    // tops for the month footer, the four positions in that footer, the factor's mask, and the
    // sizes of column captions and detail lines. The two numbers after the columns are the height
    // of the type footer and the size of its sums.
    const AnalyticLayout a{
        "RB_RelatorioAnaliticos",
        "ppGroup_MesExtenso",
        "ppGroupTipo",
        "ppGroupID_NOTA_FISCAL",
        {"ppImg_Empresa", "ppLbl_SinteticoEmpresa", "ppLbl_SinteticoAnoCalendario", "ppLbl_SinteticoMes",
         " Relatório Analítico de Estornos Consumo Próprio", 266.8, 10.8, 14, 8, 253.3, 26.5, 10},
        {"ppLbl_SinteticoNomeUsuario", 5.027, 0.8, 1.1, 106.2, 107.2, 215.4, 216.4, 266.2},
        9,
        9, 8, 1.1, 1.3,
        97.5, 156.4, 242.9, 243.7,
        kPercent3,
        9,
        8,
        {
            {"ppLbl_Documento", "Documento", kRight, "DOCUMENTO", kNoMask, kRight, 0.3, 15.6, true},
            {"ppLbl_Especie", "Espécie", kLeft, "ESPECIE", kNoMask, kLeft, 17.6, 11.9, true},
            {"ppLbl_Serie", "Série", kRight, "SERIE", kNoMask, kRight, 30.6, 8.2, true},
            {"ppLbl_Emissao", "Emissão", kRight, "DATA_EMISSAO", kDate, kRight, 39.7, 14.5, true},
            {"ppLbl_Categoria", "Categoria", kRight, "CATEGORIA", kNoMask, kRight, 57.0, 12.4, true},
            {"ppLbl_CodigoProduto", "Produto", kRight, "CODIGO_PRODUTO", kNoMask, kRight, 70.0, 17.2, false},
            {"ppLbl_DescricaoProduto", "Descrição", kLeft, "DESCRICAO_PRODUTO", kNoMask, kLeft, 88.3, 50.6, false},
            {"ppLbl_ValorContabil", "Valor Contábil", kRight, "VALOR_CONTABIL", kMoney, kRight, 139.6, 23.3, false},
            {"ppLbl_CST", "CST", kLeft, "CST_ICMS", kNoMask, kRight, 163.5, 9.8, false},
            {"ppLbl_CFOP", "CFOP", kLeft, "CFOP", kNoMask, kRight, 175.5, 8.8, false},
            {"ppLbl_BaseICMS", "Base ICMS", kRight, "BASE_CALCULO_ICMS", kMoney, kRight, 186.0, 25.4, false},
            {"ppLbl_AliqICMS", "Alíq ICMS", kRight, "ALIQUOTA_ICMS", kPercent2, kRight, 214.8, 13.4, false},
            {"ppLbl_Reducao", "Redução", kRight, "ALIQUOTA_REDUCAO_ICMS", kPercent3, kRight, 230.2, 14.6, false},
            {"ppLbl_ValorICMS", "Valor ICMS", kRight, "VALOR_ICMS", kMoney, kRight, 246.2, 20.3, false},
        },
        6.085,
        9,
        {{"VALOR_CONTABIL", 124.0, 38.9}, {"BASE_CALCULO_ICMS", 168.8, 42.6}, {"VALOR_ICMS", 223.9, 42.6}},
    };
    return buildAnalytic(owner, source, a);
}

Report *RB_RelatorioAnaliticosEstornoCredito(QObject *owner, DataSource *source)
{
    // Has one column more than RB_RelatorioAnaliticos, VALOR_ICMS_ESTORNAR, and makes room for it
    // with smaller type and narrower columns. The factor is shown with two decimals here, three
    // there.
    const AnalyticLayout a{
        "RB_RelatorioAnaliticosEstornoCredito",
        "ppGroup1",
        "ppGroup2",
        "ppGroup3",
        {"ppImg_AnaliticoEstornoEmpresa", "ppLbl_AnaliticoEstornoEmpresa", "ppLbl_AnaliticoEstornoAnoCalendario",
         "ppLbl_AnaliticoEstornoMes", "Estornos de Créditos Proporcional as Saídas Beneficiadas Analítico", 265.9,
         11.9, 13, 7, 253.3, 26.5, 9},
        {"ppLbl_AnaliticoEstornoNomeUsuario", 5.027, 0.8, 1.1, 106.2, 107.2, 215.4, 216.4, 266.2},
        8,
        8, 8, 1.1, 1.1,
        97.4, 156.4, 243.2, 243.8,
        kPercent2,
        8,
        7,
        {
            {"ppLbl_Documento", "Documento", kRight, "DOCUMENTO", kNoMask, kRight, 0.2, 15.6, true},
            {"ppLbl_Especie", "Espécie", kLeft, "ESPECIE", kNoMask, kLeft, 16.7, 9.9, true},
            {"ppLbl_Serie", "Série", kRight, "SERIE", kNoMask, kRight, 27.5, 8.2, true},
            {"ppLbl_Emissao", "Emissão", kRight, "DATA_EMISSAO", kDate, kRight, 36.2, 14.5, true},
            {"ppLbl_Categoria", "Categoria", kRight, "CATEGORIA", kNoMask, kRight, 52.9, 10.6, true},
            {"ppLbl_CodigoProduto", "Produto", kRight, "CODIGO_PRODUTO", kNoMask, kRight, 64.9, 15.1, false},
            {"ppLbl_DescricaoProduto", "Descrição", kLeft, "DESCRICAO_PRODUTO", kNoMask, kLeft, 80.6, 48.9, false},
            {"ppLbl_ValorContabil", "Valor Contábil", kRight, "VALOR_CONTABIL", kMoney, kRight, 130.4, 21.0, false},
            {"ppLbl_CST", "CST", kLeft, "CST_ICMS", kNoMask, kRight, 152.3, 7.9, false},
            {"ppLbl_CFOP", "CFOP", kLeft, "CFOP", kNoMask, kRight, 161.2, 8.8, false},
            {"ppLbl_BaseICMS", "Base ICMS", kRight, "BASE_CALCULO_ICMS", kMoney, kRight, 170.6, 25.4, false},
            {"ppLbl_AliqICMS", "Alíq ICMS", kRight, "ALIQUOTA_ICMS", kPercent2, kRight, 197.9, 10.9, false},
            {"ppLbl_Reducao", "Redução", kRight, "ALIQUOTA_REDUCAO_ICMS", kPercent3, kRight, 209.9, 14.6, false},
            {"ppLbl_ValorICMS", "Valor ICMS", kRight, "VALOR_ICMS", kMoney, kRight, 224.5, 20.3, false},
            {"ppLbl_ICMSEstornar", "ICMS a Estornar", kRight, "VALOR_ICMS_ESTORNAR", kMoney, kRight, 245.9, 20.4,
             false},
        },
        5.027,
        8,
        // The accounting-value sum ends where its column does (151.4), as every other sum.
        {{"VALOR_CONTABIL", 112.5, 38.9},
         {"BASE_CALCULO_ICMS", 153.3, 42.6},
         {"VALOR_ICMS", 205.1, 39.7},
         {"VALOR_ICMS_ESTORNAR", 246.0, 20.3}},
    };
    return buildAnalytic(owner, source, a);
}

Report *makeReversalLayout(ReversalReportRun::Choice choice, QObject *owner, DataSource *source)
{
    // There is no default branch, so a compiler that checks enum switches can point out a choice
    // that was added without a layout. A value outside the enum gives nullptr.
    switch (choice) {
    case ReversalReportRun::Analitico:
        return RB_RelatorioAnaliticos(owner, source);
    case ReversalReportRun::AnaliticoEstornoCredito:
        return RB_RelatorioAnaliticosEstornoCredito(owner, source);
    case ReversalReportRun::Sintetico:
        return RB_RelatorioSintetico(owner, source);
    case ReversalReportRun::SinteticoEstornoCredito:
        return RB_RelatorioSinteticoEstornoCredito(owner, source);
    }
    return nullptr;
}

ReversalPipeline *makeReversalPipeline(ReversalReportRun::Choice choice, nemra::db::Query *query, QObject *owner)
{
    const ReversalComponents c = ReversalReportRun::components(choice);
    auto *pipe = new ReversalPipeline(query, owner);
    pipe->setObjectName(c.pipeline);
    // Only the analytic choices ask the pipeline to close when it is done; for the synthetic ones
    // the setting is turned off explicitly.
    pipe->setCloseWhenDone(c.analytic);
    return pipe;
}

// The first name must stay first, because showProductColumnsFor takes the visibility of all others
// from it. The document columns, the accounting value with its sum, and CFOP are left out and so
// remain printed for every type. The list fits RB_RelatorioAnaliticosEstornoCredito only:
// RB_RelatorioAnaliticos has no ppLbl_ICMSEstornar, and the lookup would throw there.
QStringList productColumnComponents()
{
    return {QStringLiteral("ppLbl_DescricaoProduto"), QStringLiteral("ppLbl_CodigoProduto"),
            QStringLiteral("ppDBT_CODIGO_PRODUTO"), QStringLiteral("ppDBT_DESCRICAO_PRODUTO"),
            QStringLiteral("ppLbl_CST"), QStringLiteral("ppDBT_CST_ICMS"),
            QStringLiteral("ppLbl_BaseICMS"), QStringLiteral("ppDBT_BASE_CALCULO_ICMS"),
            QStringLiteral("ppLbl_AliqICMS"), QStringLiteral("ppDBT_ALIQUOTA_ICMS"),
            QStringLiteral("ppLbl_Reducao"), QStringLiteral("ppDBT_ALIQUOTA_REDUCAO_ICMS"),
            QStringLiteral("ppLbl_ValorICMS"), QStringLiteral("ppDBT_VALOR_ICMS"),
            QStringLiteral("ppLbl_ICMSEstornar"), QStringLiteral("ppDBT_VALOR_ICMS_ESTORNAR"),
            QStringLiteral("DBCalc_BASE_CALCULO_ICMS"), QStringLiteral("DBCalc_VALOR_ICMS"),
            QStringLiteral("DBCalc_VALOR_ICMS_ESTORNAR")};
}

} // namespace estornos::reversal
