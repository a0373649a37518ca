// The four layouts as built (page set-up, bands, elements at their positions with their
// fonts and masks, groups, names the report window reaches) and as they print over small
// fixtures: Brazilian figures on any machine, header and footer texts, the logo box,
// once-per-invoice fields, type sums per month, the product columns of the billing types,
// and captions and fields that never run into each other.
#include "reports/reversal/ReversalLayouts.h"

#include "LayoutTestSupport.h"
#include "NemraTest.h"
#include "report/Band.h"
#include "report/DBCalc.h"
#include "report/DBText.h"
#include "report/Group.h"
#include "report/Image.h"
#include "report/Label.h"
#include "report/Line.h"
#include "report/MemoryDataSource.h"
#include "report/Shape.h"
#include "report/SystemVariable.h"
#include "report/TextMetrics.h"
#include "report/db/QueryDataSource.h"

#include <cmath>
#include <limits>
#include <memory>

using namespace nemra::report;
using namespace nemra::test;
using estornos::reversal::ReversalReportRun;

namespace {

// Marks a measure the design table leaves open. NaN compares unequal to everything, itself
// included, so elements() has to ask std::isnan and skip the check; comparing against NA would
// fail whatever the layout holds.
constexpr double NA = std::numeric_limits<double>::quiet_NaN();
// Two sections, the first for positive and the second for negative figures. The comma and the
// point in a mask stand for the grouping and decimal separators, which the report's own locale
// supplies: -1234.5 prints as -1.234,50.
const char *const kMoney = "#,0.00;-#,0.00";
const char *const kPct2 = "#,0.00%;-#,0.00%";
const char *const kPct3 = "#,0.000%;-#,0.000%";

using Builder = Report *(*)(QObject *, DataSource *);

// Maps a layout's name to the function that builds it, so that a test's data row can choose the
// layout by text. A name that matches none of the three comparisons falls through to the last
// layout; pageSetupAndBands compares the built report's name with its data tag, which exposes a
// misspelt name.
Builder builder(const QString &layout)
{
    if (layout == "RB_RelatorioSintetico")
        return estornos::reversal::RB_RelatorioSintetico;
    if (layout == "RB_RelatorioAnaliticos")
        return estornos::reversal::RB_RelatorioAnaliticos;
    if (layout == "RB_RelatorioAnaliticosEstornoCredito")
        return estornos::reversal::RB_RelatorioAnaliticosEstornoCredito;
    return estornos::reversal::RB_RelatorioSinteticoEstornoCredito;
}

// The order is relied on: logoFillsItsBox_data picks the layouts by index, so a reordered list
// would pair them with the wrong image names.
QStringList layouts()
{
    return {"RB_RelatorioSintetico", "RB_RelatorioAnaliticos", "RB_RelatorioAnaliticosEstornoCredito",
            "RB_RelatorioSinteticoEstornoCredito"};
}

// A layout over rows given by field name; fields the rows leave out are null.
struct Fixture
{
    // Parent of the data source and the report, which are plain pointers below and are deleted
    // with it. Nothing else may delete them while the fixture is in use.
    QObject owner;
    MemoryDataSource *data = nullptr;
    Report *report = nullptr;

    // The layout has to be built on an empty source first, because the field list comes from the
    // finished report. Keys that the rows add beyond the layout's own fields go to the end of the
    // list, which keeps a field such as ORDER_TIPO readable by a band handler even if no element
    // prints it.
    Fixture(const QString &layout, const QList<QVariantMap> &rows)
    {
        data = new MemoryDataSource({}, &owner);
        report = builder(layout)(&owner, data);
        QStringList fields = fieldsOf(*report);
        for (const QVariantMap &r : rows)
            for (auto it = r.cbegin(); it != r.cend(); ++it)
                if (!fields.contains(it.key()))
                    fields << it.key();
        // The names must be set before the rows go in: a row is a plain list of values, matched to
        // its fields by position.
        data->setFields(fields);
        for (const QVariantMap &r : rows) {
            QVariantList values;
            // QVariantMap::value gives an invalid QVariant for a missing key, which keeps the row
            // as long as the field list. A row with just MES, TIPO and ID_NOTA_FISCAL thus has a
            // null CREDITO instead of shifting the later values to the left.
            for (const QString &f : fields)
                values << r.value(f);
            data->appendRow(values);
        }
        // A fixed moment makes the footer predictable: with the mask dd/mm/yyyy h:nn it prints as
        // 20/12/2024 8:05, with no leading zero on the hour.
        report->setPrintDateTime(QDateTime(QDate(2024, 12, 20), QTime(8, 5)));
    }
    // Searches the report's whole object tree by type and name and returns null when nothing
    // matches. The callers use the result without a check, so a wrong name crashes the test rather
    // than failing it.
    template <typename T>
    T *find(const QString &name) const
    {
        return report->findChild<T *>(name);
    }
};

// An item row of the analytic statements.
QVariantMap item(const QString &mes, const QString &tipo, double ordem, double nota, double documento,
                 const QDate &emissao, const QString &categoria, const QVariant &produto, double valor, double icms,
                 double estornar = 0)
{
    // Covers the first quarter, as the fixtures stay within it. Month "01" gives index 0, JANEIRO;
    // value() returns an empty string for an index past the end, so a later month would print with
    // a blank name.
    static const QStringList meses = {"JANEIRO", "FEVEREIRO", "MARÇO"};
    // Both conditions matter. The sums test passes an "ICMS - INSUMOS" type with order 2, which
    // must still get a tax base, and its "Faturamento - Consumo Próprio" does not match either,
    // since startsWith is case-sensitive by default.
    const bool billing = ordem > 1 && tipo.startsWith("FATURAMENTO");
    // A billing row has no base and a zero rate but keeps its ICMS value. That is deliberate input
    // for productColumnsOfBillingTypes, which checks that the value stays off the page. A null
    // product also leaves the description null instead of printing "Item " alone.
    QVariantMap r{{"MES", mes},
                  {"MES_EXTENSO", meses.value(mes.toInt() - 1)},
                  {"TIPO", tipo},
                  {"ORDER_TIPO", ordem},
                  {"ID_NOTA_FISCAL", nota},
                  {"DOCUMENTO", documento},
                  {"ESPECIE", "NFE"},
                  {"SERIE", "1"},
                  {"DATA_EMISSAO", QDateTime(emissao, QTime(9, 15))},
                  {"CATEGORIA", categoria},
                  {"CODIGO_PRODUTO", produto},
                  {"DESCRICAO_PRODUTO", produto.isNull() ? QVariant() : QVariant("Item " + produto.toString())},
                  {"VALOR_CONTABIL", valor},
                  {"CST_ICMS", "000"},
                  {"CFOP", billing ? "6101" : "5949"},
                  {"BASE_CALCULO_ICMS", billing ? QVariant() : QVariant(valor)},
                  {"ALIQUOTA_ICMS", billing ? 0.0 : 18.0},
                  {"ALIQUOTA_REDUCAO_ICMS", 0.0},
                  {"VALOR_ICMS", icms},
                  {"VALOR_ICMS_ESTORNAR", estornar}};
    // The month figures depend on the month alone and repeat on its rows, because the month footer
    // prints them as data fields and does not add them up. January has a factor that rounds
    // differently with two and three decimals; the other months have a negative credit and zeros.
    if (mes == "01")
        r.insert({{"CREDITO", 820.0}, {"FATOR", 12.3456}, {"ICMS_ESTORNAR", 101.23}});
    else
        r.insert({{"CREDITO", -1234.5}, {"FATOR", 0.0}, {"ICMS_ESTORNAR", 0.0}});
    return r;
}

// Sets the product columns the way the report window does before each type header.
void hideProductColumnsOfBillingTypes(Fixture &f)
{
    // The handler runs before each type header prints, when the source already stands on a row of
    // the new type. It holds the fixture by reference, so the fixture must outlive the run; using
    // the owner as context drops the connection when the owner is destroyed.
    auto *header = f.find<Band>("ppGroupHeaderBand5");
    QObject::connect(header, &Band::beforePrint, &f.owner, [&f] {
        // This heading is itself the first of the product components. It is set from the row and
        // the loop then copies its state to the others, so the whole set changes together.
        auto *first = f.find<ReportElement>("ppLbl_DescricaoProduto");
        // Orders 0 and 1 show the columns, 2 and 3 hide them. A null order converts to 0 and shows
        // them.
        first->setVisible(f.data->value("ORDER_TIPO").toDouble() <= 1);
        for (const QString &name : estornos::reversal::productColumnComponents())
            f.find<ReportElement>(name)->setVisible(first->isVisible());
    });
}

// Puts the default locale back when a test function ends. QCOMPARE and QVERIFY return from the
// function on failure, so a reset written as its last statement would be skipped and the following
// tests would run under the changed locale.
struct Restore
{
    // Must be filled with QLocale() before the default is changed, as a default-constructed
    // QLocale takes the default in force at that moment.
    QLocale locale;
    ~Restore() { QLocale::setDefault(locale); }
};

} // namespace

// Qt Test calls the private slots in the order of declaration and runs a function once for each
// row of its _data partner. The class keeps no state: a test builds its own report under a local
// owner, so the tests can run singly or in any order. Those that pass a null data source look at
// the built objects alone; those that use Fixture also generate pages.
class TestLayoutsModel : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void pageSetupAndBands_data();
    void pageSetupAndBands();
    void elements_data();
    void elements();
    void componentsTheWindowReaches_data();
    void componentsTheWindowReaches();
    void commonSettings();
    void groups_data();
    void groups();
    void brazilianFigures_data();
    void brazilianFigures();
    void headerAndFooterTexts_data();
    void headerAndFooterTexts();
    void logoFillsItsBox_data();
    void logoFillsItsBox();
    void oncePerInvoiceAndSumsPerType();
    void productColumnsOfBillingTypes();
    void nothingRunsIntoAnything_data();
    void nothingRunsIntoAnything();
};

// The row names are the layout names, and the test hands its current tag to builder(), so renaming
// a row changes which layout gets built.
void TestLayoutsModel::pageSetupAndBands_data()
{
    QTest::addColumn<int>("paper");
    QTest::addColumn<QString>("paperName");
    QTest::addColumn<bool>("landscape");
    QTest::addColumn<double>("bottomMargin");
    // The paper's width less two side margins of 6.35 mm: 210 - 12.7 = 197.3 for upright A4, 297 -
    // 12.7 = 284.3 for A4 on its side, and 279.4 - 12.7 = 266.7 for Letter on its side.
    QTest::addColumn<double>("printableWidth");
    // A zero in last place means that the layout has no summary, and the test then also requires
    // that band to be empty.
    QTest::addColumn<QList<double>>("heights"); // page header, detail, page footer, summary
    QTest::newRow("RB_RelatorioSintetico") << 9 << "A4" << false << 12.192 << 197.3
                                           << QList<double>{40.481, 3.44, 4.498, 4.763};
    QTest::newRow("RB_RelatorioAnaliticos") << 1 << "Carta" << true << 6.35 << 266.7
                                            << QList<double>{31.485, 3.44, 5.027, 0};
    QTest::newRow("RB_RelatorioAnaliticosEstornoCredito") << 1 << "Carta" << true << 6.35 << 266.7
                                                          << QList<double>{31.485, 3.44, 5.027, 0};
    QTest::newRow("RB_RelatorioSinteticoEstornoCredito") << 9 << "A4" << true << 12.192 << 284.3
                                                         << QList<double>{40.481, 3.44, 4.498, 4.763};
}

void TestLayoutsModel::pageSetupAndBands()
{
    QFETCH(int, paper);
    QFETCH(QString, paperName);
    QFETCH(bool, landscape);
    QFETCH(double, bottomMargin);
    QFETCH(double, printableWidth);
    QFETCH(QList<double>, heights);
    // The report becomes a child of this object, as the parent check below confirms, and is
    // deleted with it when the function returns, also after a failed check.
    QObject owner;
    // No data source is needed, since the test reads what the builder set up and generates
    // nothing.
    Report *r = builder(QTest::currentDataTag())(&owner, nullptr);
    QCOMPARE(r->objectName(), QString::fromLatin1(QTest::currentDataTag()));
    QCOMPARE(r->parent(), &owner);
    const PageSetup &p = r->pageSetup();
    QCOMPARE(p.paperSizeCode(), paper);
    QCOMPARE(p.paperName(), paperName);
    QCOMPARE(p.orientation() == PageSetup::Orientation::Landscape, landscape);
    QCOMPARE(p.marginLeft(), 6.35);
    QCOMPARE(p.marginRight(), 6.35);
    QCOMPARE(p.marginTop(), 6.35);
    QCOMPARE(p.marginBottom(), bottomMargin);
    // The expected widths are rounded to a tenth of a millimetre and may differ from the exact
    // ones by up to 0.05, so the tolerance is just above that.
    QVERIFY(std::abs(p.printableWidth() - printableWidth) < 0.051);
    QCOMPARE(r->pageHeader()->height(), heights[0]);
    QCOMPARE(r->detail()->height(), heights[1]);
    QCOMPARE(r->pageFooter()->height(), heights[2]);
    // The summary band object exists in the analytic layouts too, where its height is 0, so it can
    // be read without a null check.
    QCOMPARE(r->summary()->height(), heights[3]);
    // No summary band: nothing in it.
    QCOMPARE(r->summary()->elements().isEmpty(), heights[3] == 0);
}

// Positions and sizes in millimetres as the layouts' design gives them. `anchor` says which
// edge `x` is: L the left, R the right (right-aligned captions), C the centre.
void TestLayoutsModel::elements_data()
{
    QTest::addColumn<QString>("layout");
    QTest::addColumn<QString>("band");
    QTest::addColumn<QString>("element");
    QTest::addColumn<QString>("anchor");
    QTest::addColumn<double>("x");
    QTest::addColumn<double>("top");
    QTest::addColumn<double>("width");  // NA: sized to its text
    QTest::addColumn<double>("height"); // NA: one line of its font
    QTest::addColumn<QString>("font");  // "8i", "9b", ...; empty for pictures and rules
    QTest::addColumn<QString>("align");
    QTest::addColumn<QString>("mask");
    QTest::addColumn<QString>("text"); // caption of a label, field of a data field or sum

    // The row's name leaves out the three characters "RB_", giving for example "RelatorioSintetico
    // ppImage1". Captions go through fromUtf8 because many carry accents, which a Latin-1
    // conversion would garble.
    auto add = [](const char *layout, const char *band, const char *element, const char *anchor, double x,
                  double top, double width, double height, const char *font, const char *align, const char *mask,
                  const char *text) {
        QTest::addRow("%s %s", layout + 3, element)
            << QString::fromLatin1(layout) << band << element << anchor << x << top << width << height << font << align
            << mask << QString::fromUtf8(text);
    };
    // Short names for the four layouts, which keep the table's rows readable: S and C are the
    // synthetic pair, A and E the analytic pair, and C and E are the two about credit reversal.
    const char *S = "RB_RelatorioSintetico", *A = "RB_RelatorioAnaliticos", *E = "RB_RelatorioAnaliticosEstornoCredito",
               *C = "RB_RelatorioSinteticoEstornoCredito";
    // The layouts share these band names, so one set of constants serves the four of them.
    const char *PH = "ppHeaderBand1", *D = "ppDetailBand1", *PF = "ppFooterBand1", *SU = "ppSummaryBand1";

    // Shared page header.
    add(S, PH, "ppImage1", "L", 1.1, 0.5, 40.7, 16.1, "", "", "", "");
    // A right-anchored row pins the edge that stays put when the text's measured width changes.
    // The caption's leading space is part of the design: it counts in the label's width and in the
    // exact comparison of the caption.
    add(S, PH, "ppLbl_Titulo", "R", 197.1, 10.8, NA, NA, "14b", "R", "",
        " Relatório Sintético de Estornos Consumo Próprio");
    add(S, PH, "ppLine_Titulo", "L", 0, 18.0, 197.3, NA, "", "", "", "");
    add(S, PH, "ppLbl_RotuloEmpresa", "R", 26.0, 20.1, NA, NA, "8i", "R", "", "Empresa:");
    // Captions such as this one are placeholders, replaced before a real run. The table checks
    // them because the label's design width is measured from them.
    add(S, PH, "ppLbEmpresa", "L", 26.7, 20.1, NA, NA, "8i", "L", "", "LbEmpresa");
    add(S, PH, "ppLbl_AnoCalendario", "L", 26.7, 24.1, NA, NA, "8i", "L", "", "Lbl_AnoCalendario");
    add(S, PH, "ppLbl_RotuloMes", "R", 26.0, 27.8, NA, NA, "8i", "R", "", "Mês:");
    add(S, PH, "ppShape_Codigo", "L", 183.3, 27.1, 14.0, 5.0, "", "", "", "");
    // With top, width and height left open, the row still pins the left edge, font and caption,
    // and elements() measures the width against the caption as it does for other labels.
    add(S, PH, "ppLbl_Codigo", "L", 185.2, NA, NA, NA, "10b", "L", "", "FIS007");
    add(A, PH, "ppImg_Empresa", "L", 1.1, 0.5, 40.7, 16.1, "", "", "", "");
    add(A, PH, "ppLbl_Titulo", "R", 266.8, 10.8, NA, NA, "14b", "R", "",
        " Relatório Analítico de Estornos Consumo Próprio");
    add(A, PH, "ppShape_Codigo", "L", 253.3, 26.5, 14.0, 5.0, "", "", "", "");
    add(A, PH, "ppLine_FimCabecalho", "L", 0, 31.2, 266.7, NA, "", "", "", "");
    add(E, PH, "ppLbl_Titulo", "R", 265.9, 11.9, NA, NA, "13b", "R", "",
        "Estornos de Créditos Proporcional as Saídas Beneficiadas Analítico");
    add(E, PH, "ppLbl_AnaliticoEstornoEmpresa", "L", 26.7, 20.1, NA, NA, "7i", "L", "", "LbEmpresa");
    add(E, PH, "ppLbl_RotuloAnoCalendario", "R", 26.0, 24.1, NA, NA, "7i", "R", "", "Ano Calendário:");
    add(E, PH, "ppLbl_AnaliticoEstornoMes", "L", 26.7, 27.8, NA, NA, "7i", "L", "", "Lbl_Mes");
    add(E, PH, "ppLbl_Codigo", "L", 255.2, NA, NA, NA, "9b", "L", "", "FIS007");
    add(C, PH, "ppImg_SinteticoEstornoEmpresa", "L", 1.1, 0.5, 40.7, 16.1, "", "", "", "");
    add(C, PH, "ppLbl_Titulo", "R", 283.8, 10.8, NA, NA, "14b", "R", "",
        "Estornos de Créditos Proporcional as Saídas Beneficiadas Sintético");
    add(C, PH, "ppShape_Codigo", "L", 269.8, 27.1, 14.0, 5.0, "", "", "", "");

    // Shared page footer.
    add(S, PF, "ppLine_Rodape", "L", 0, 0.3, 197.3, NA, "", "", "", "");
    add(S, PF, "ppLbl_Software", "L", 0, 1.3, NA, NA, "7", "L", "", "VELMORIX Software");
    add(S, PF, "ppLbl_RotuloUsuario", "R", 105.3, 1.3, NA, NA, "7", "R", "", "Usuário:");
    // The label meant for the user's name carries the same placeholder text as the fixed caption
    // before it, which is why an untouched footer reads "Usuário: Usuário:".
    add(S, PF, "ppLbl_NomeUsuario", "L", 106.6, 1.3, NA, NA, "7", "L", "", "Usuário:");
    add(S, PF, "ppLbl_RotuloEmissao", "R", 146.3, 1.3, NA, NA, "7", "R", "", "Emissão:");
    add(S, PF, "ppSystemVariable_Emissao", "L", 147.4, 1.3, NA, NA, "7", "L", "dd/mm/yyyy h:nn", "");
    add(S, PF, "ppSystemVariable_Pagina", "R", 197.3, 1.3, NA, NA, "7", "R", "", "");
    add(A, PF, "ppLbl_RotuloUsuario", "R", 106.2, 0.8, NA, NA, "7", "R", "", "Usuário:");
    add(A, PF, "ppLbl_SinteticoNomeUsuario", "L", 107.2, 0.8, NA, NA, "7", "L", "", "Usuário:");
    add(E, PF, "ppLbl_RotuloEmissao", "R", 215.4, 0.8, NA, NA, "7", "R", "", "Emissão:");
    add(E, PF, "ppSystemVariable_Emissao", "L", 216.4, 0.8, NA, NA, "7", "L", "dd/mm/yyyy h:nn", "");
    add(E, PF, "ppSystemVariable_Pagina", "R", 266.2, 1.1, NA, NA, "7", "R", "", "");
    add(C, PF, "ppLbl_RotuloEmissao", "R", 170.3, 1.3, NA, NA, "7", "R", "", "Emissão:");
    add(C, PF, "ppSystemVariable_Emissao", "L", 171.4, 1.3, NA, NA, "7", "L", "dd/mm/yyyy h:nn", "");
    add(C, PF, "ppSystemVariable_Pagina", "R", 283.8, 1.3, NA, NA, "7", "R", "", "");

    // Synthetic column headers, details and totals.
    add(S, PH, "ppLine_CabecalhoColunas", "L", 0, 32.2, 197.3, NA, "", "", "", "");
    add(S, PH, "ppLine_FimCabecalhoColunas", "L", 0, 40.0, 197.3, NA, "", "", "", "");
    add(S, PH, "ppLine_Separador3", "L", 158.2, 32.3, NA, 7.9, "", "", "", "");
    // The heading is centred over a group of columns, and its x is the middle of their outer
    // edges: (17.3 + 85.4) / 2 = 51.35. Written as a sum, it shows which edges to change when the
    // columns move.
    add(S, PH, "ppLbl_Faturamento", "C", (17.3 + 85.4) / 2, 33.3, NA, NA, "7b", "C", "", "Faturamento");
    add(S, PH, "ppLbl_IcmsInsumos", "C", (85.4 + 157.8) / 2, 33.3, NA, NA, "7b", "C", "", "ICMS - INSUMOS");
    add(S, PH, "ppLbl_ICMS_ESTORNAR", "R", 197.2, 36.8, NA, NA, "7b", "R", "", "ICMS a Estornar");
    add(S, D, "ppDBT_MES_EXTENSO", "L", 0.8, 0.1, 14.0, NA, "7", "L", "", "MES_EXTENSO");
    add(S, D, "ppDBT_CONSUMO_PROPRIO", "L", 17.6, 0.1, 24.2, NA, "7", "R", kMoney, "CONSUMO_PROPRIO");
    add(S, D, "ppDBT_FATOR", "L", 158.1, 0.1, 15.2, NA, "7", "R", kPct3, "FATOR");
    // A figure lines up with its caption by the right edge: 176.2 + 21.0 = 197.2, the same edge as
    // ppLbl_ICMS_ESTORNAR in the page header. Moving one means moving the other.
    add(S, D, "ppDBT_ICMS_ESTORNAR", "L", 176.2, 0.1, 21.0, NA, "7", "R", kMoney, "ICMS_ESTORNAR");
    add(S, SU, "ppLbl_Total", "L", 0.0, 1.1, NA, NA, "7b", "L", "", "TOTAL");
    add(S, SU, "ppLine_FimTotal", "L", 0.0, 4.5, 197.3, NA, "", "", "", "");
    add(S, SU, "DBCalc_DEVOLUCAO", "L", 111.6, 1.1, 21.5, NA, "7b", "R", kMoney, "DEVOLUCAO");
    add(C, PH, "ppLine_Separador2", "L", 133.8, 32.3, NA, 7.9, "", "", "", "");
    add(C, PH, "ppLbl_CreditoApropriado", "R", 283.6, 33.3, NA, NA, "7b", "R", "", "Crédito");
    add(C, PH, "ppLbl_CREDITO_APROPRIADO", "R", 283.6, 36.8, NA, NA, "7b", "R", "", "Apropriado");
    add(C, D, "ppDBT_MEDIA_SEM_RETORNO", "L", 109.5, 0.1, 22.5, NA, "7", "R", kMoney, "MEDIA_SEM_RETORNO");
    add(C, D, "ppDBT_FATOR", "L", 221.7, 0.1, 12.1, NA, "7", "R", kPct2, "FATOR");
    add(C, D, "ppDBT_CREDITO_APROPRIADO", "L", 262.7, 0.1, 21.0, NA, "7", "R", kMoney, "CREDITO_APROPRIADO");
    add(C, SU, "DBCalc_ESTORNO", "L", 236.0, 1.1, 20.4, NA, "7b", "R", kMoney, "ESTORNO");

    // Analytic groups, details and sums.
    const char *MH = "ppGroupHeaderBand4", *MF = "ppGroupFooterBand4", *TH = "ppGroupHeaderBand5",
               *TF = "ppGroupFooterBand5";
    add(A, MH, "ppDBT_MES_EXTENSO", "L", 0.6, NA, 78.1, NA, "9b", "L", "", "MES_EXTENSO");
    add(A, MH, "ppLine_FimMes", "L", 0, 4.2, 266.7, NA, "", "", "", "");
    add(A, TH, "ppDBT_TIPO", "L", 0.6, NA, 78.1, NA, "9b", "L", "", "TIPO");
    add(A, TH, "ppLine_FimTipo", "L", 0, 8.6, 266.7, NA, "", "", "", "");
    add(A, TH, "ppLbl_Especie", "L", 17.6, 4.8, NA, NA, "9", "L", "", "Espécie");
    add(A, TH, "ppLbl_ValorICMS", "R", 266.5, 4.8, NA, NA, "9", "R", "", "Valor ICMS");
    add(A, D, "ppDBT_DOCUMENTO", "L", 0.3, 0.1, 15.6, NA, "8", "R", "", "DOCUMENTO");
    add(A, D, "ppDBT_DATA_EMISSAO", "L", 39.7, 0.1, 14.5, NA, "8", "R", "dd/mm/yyyy", "DATA_EMISSAO");
    add(A, D, "ppDBT_DESCRICAO_PRODUTO", "L", 88.3, 0.1, 50.6, NA, "8", "L", "", "DESCRICAO_PRODUTO");
    add(A, D, "ppDBT_CST_ICMS", "L", 163.5, 0.1, 9.8, NA, "8", "R", "", "CST_ICMS");
    add(A, D, "ppDBT_ALIQUOTA_ICMS", "L", 214.8, 0.1, 13.4, NA, "8", "R", kPct2, "ALIQUOTA_ICMS");
    add(A, D, "ppDBT_ALIQUOTA_REDUCAO_ICMS", "L", 230.2, 0.1, 14.6, NA, "8", "R", kPct3, "ALIQUOTA_REDUCAO_ICMS");
    add(A, TF, "ppLine_TotalTipo", "L", 0, 0.1, 266.2, NA, "", "", "", "");
    add(A, TF, "DBCalc_VALOR_CONTABIL", "L", 124.0, 1.1, 38.9, NA, "9b", "R", kMoney, "VALOR_CONTABIL");
    add(A, TF, "DBCalc_VALOR_ICMS", "L", 223.9, 1.1, 42.6, NA, "9b", "R", kMoney, "VALOR_ICMS");
    add(A, MF, "ppLbl_TotalMes", "R", 14.6, 1.1, NA, NA, "9b", "R", "", "Total Mês");
    // The suffix keeps the name unique, as the month header already has a ppDBT_MES_EXTENSO. Both
    // show the same data field.
    add(A, MF, "ppDBT_MES_EXTENSO_Total", "L", 15.0, 1.1, NA, NA, "9b", "L", "", "MES_EXTENSO");
    add(A, MF, "ppLbl_TotalCredito", "R", 97.5, 1.1, NA, NA, "9b", "R", "", "Crédito");
    // The month figures have no fixed width: they start at a given left edge, just after their
    // caption, and take the room their text needs. Hence the left alignment, unlike the figures in
    // the detail columns.
    add(A, MF, "ppDBT_CREDITO", "L", 98.3, 1.3, NA, NA, "8b", "L", kMoney, "CREDITO");
    add(A, MF, "ppLbl_TotalFator", "R", 156.4, 1.1, NA, NA, "9b", "R", "", "Fator");
    add(A, MF, "ppDBT_FATOR", "L", 157.0, 1.3, NA, NA, "8b", "L", kPct3, "FATOR");
    add(A, MF, "ppLbl_TotalIcmsEstornar", "R", 242.9, 1.1, NA, NA, "9b", "R", "", "ICMS Estornar");
    add(A, MF, "ppDBT_ICMS_ESTORNAR", "L", 243.7, 1.3, NA, NA, "8b", "L", kMoney, "ICMS_ESTORNAR");
    add(E, MH, "ppDBT_MES_EXTENSO", "L", 0.6, NA, 78.1, NA, "8b", "L", "", "MES_EXTENSO");
    add(E, TH, "ppLbl_CodigoProduto", "R", 80.0, 4.8, NA, NA, "8", "R", "", "Produto");
    add(E, TH, "ppLbl_ValorICMS", "R", 244.8, 4.8, NA, NA, "9", "R", "", "Valor ICMS");
    add(E, D, "ppDBT_ESPECIE", "L", 16.7, 0.1, 9.9, NA, "7", "L", "", "ESPECIE");
    add(E, D, "ppDBT_CODIGO_PRODUTO", "L", 64.9, 0.1, 15.1, NA, "7", "R", "", "CODIGO_PRODUTO");
    add(E, D, "ppDBT_VALOR_CONTABIL", "L", 130.4, 0.1, 21.0, NA, "7", "R", kMoney, "VALOR_CONTABIL");
    add(E, D, "ppDBT_ALIQUOTA_ICMS", "L", 197.9, 0.1, 10.9, NA, "7", "R", kPct2, "ALIQUOTA_ICMS");
    add(E, D, "ppDBT_VALOR_ICMS_ESTORNAR", "L", 245.9, 0.1, 20.4, NA, "7", "R", kMoney, "VALOR_ICMS_ESTORNAR");
    // Given by its right edge so that it can be compared with its column at once: the detail field
    // ends at 130.4 + 21.0 = 151.4 too. The sum is wider than the field and grows to the left, to
    // hold larger figures.
    add(E, TF, "DBCalc_VALOR_CONTABIL", "R", 151.4, 1.1, 38.9, NA, "8b", "R", kMoney, "VALOR_CONTABIL");
    add(E, TF, "DBCalc_BASE_CALCULO_ICMS", "L", 153.3, 1.1, 42.6, NA, "8b", "R", kMoney, "BASE_CALCULO_ICMS");
    // Ends at 205.1 + 39.7 = 244.8, the right edge of the ppLbl_ValorICMS heading above its
    // column.
    add(E, TF, "DBCalc_VALOR_ICMS", "L", 205.1, 1.1, 39.7, NA, "8b", "R", kMoney, "VALOR_ICMS");
    add(E, TF, "DBCalc_VALOR_ICMS_ESTORNAR", "L", 246.0, 1.1, 20.3, NA, "8b", "R", kMoney, "VALOR_ICMS_ESTORNAR");
    add(E, MF, "ppLbl_TotalMes", "R", 14.6, 1.1, NA, NA, "8b", "R", "", "Total Mês");
    add(E, MF, "ppLbl_TotalCredito", "R", 97.4, 1.1, NA, NA, "8b", "R", "", "Crédito");
    add(E, MF, "ppDBT_FATOR", "L", 157.0, 1.1, NA, NA, "8b", "L", kPct2, "FATOR");
    add(E, MF, "ppLbl_TotalIcmsEstornar", "R", 243.2, 1.1, NA, NA, "8b", "R", "", "ICMS Estornar");
    add(E, MF, "ppDBT_ICMS_ESTORNAR", "L", 243.8, 1.1, NA, NA, "8b", "L", kMoney, "ICMS_ESTORNAR");
}

// Checks one element per data row: first its place, then, for text, its font and alignment, and
// last what its own type adds. The type-specific part reads the mask and text columns differently
// for labels, fields, sums and system variables.
void TestLayoutsModel::elements()
{
    QFETCH(QString, layout);
    QFETCH(QString, band);
    QFETCH(QString, element);
    QFETCH(QString, anchor);
    QFETCH(double, x);
    QFETCH(double, top);
    QFETCH(double, width);
    QFETCH(double, height);
    QFETCH(QString, font);
    QFETCH(QString, align);
    QFETCH(QString, mask);
    QFETCH(QString, text);

    QObject owner;
    Report *r = builder(layout)(&owner, nullptr);
    // Collecting the matches instead of taking the first one makes a duplicate name fail as well
    // as a missing element.
    const QList<ReportElement *> found = r->findChildren<ReportElement *>(element);
    QCOMPARE(found.size(), 1);
    ReportElement *e = found.front();
    QCOMPARE(e->band()->objectName(), band);
    // The design values are exact, so the tolerance only absorbs floating-point error, such as
    // that of adding left and width.
    auto near = [](double a, double b) { return std::abs(a - b) < 0.0005; };

    // Turns the anchor letter into the coordinate that x describes. For left 17.6 and width 24.2
    // the result is 17.6 for L, 29.7 for C and 41.8 for R.
    const double edge = anchor == "R" ? e->left() + e->width() : anchor == "C" ? e->left() + e->width() / 2 : e->left();
    QVERIFY2(near(edge, x), qPrintable(QStringLiteral("%1 edge at %2").arg(anchor).arg(edge)));
    if (!std::isnan(top))
        QVERIFY2(near(e->top(), top), qPrintable(QString::number(e->top())));
    if (!std::isnan(width))
        QVERIFY2(near(e->width(), width), qPrintable(QString::number(e->width())));
    if (!std::isnan(height))
        QVERIFY2(near(e->height(), height), qPrintable(QString::number(e->height())));

    // An empty font marks a row for a picture, shape or rule. The kind is checked so that a text
    // element with a forgotten font cannot pass, and the function returns because the checks
    // further down apply to text alone.
    if (font.isEmpty()) {
        QVERIFY(e->kind() == ReportElement::Kind::Image || e->kind() == ReportElement::Kind::Shape
                || e->kind() == ReportElement::Kind::Line);
        if (auto *line = qobject_cast<Line *>(e))
            QCOMPARE(line->weight(), 0.75);
        return;
    }
    auto *t = qobject_cast<TextElement *>(e);
    QVERIFY(t);
    QCOMPARE(t->font().family(), QStringLiteral("Arial"));
    // The size is what remains without a trailing style letter: "14b" gives 14, while "7" ends in
    // a digit, loses nothing and gives 7. Such a font must then be neither bold nor italic.
    QCOMPARE(t->font().pointSizeF(), font.chopped(font.back().isLetter() ? 1 : 0).toDouble());
    QCOMPARE(t->font().bold(), font.endsWith('b'));
    QCOMPARE(t->font().italic(), font.endsWith('i'));
    QCOMPARE(t->color(), QColor(Qt::black));
    // Compared as a whole value, so an element that also had a vertical alignment flag set would
    // fail here.
    const Qt::Alignment a = align == "R" ? Qt::AlignRight : align == "C" ? Qt::AlignHCenter : Qt::AlignLeft;
    QCOMPARE(t->alignment(), a);
    if (auto *l = qobject_cast<Label *>(e)) {
        QCOMPARE(l->caption(), text);
        // Labels size themselves to their text.
        QVERIFY(near(l->width(), TextMetrics(l->font()).width(text)));
    } else if (auto *d = qobject_cast<DBText *>(e)) {
        QCOMPARE(d->dataField(), text);
        QCOMPARE(d->displayFormat(), mask);
    } else if (auto *c = qobject_cast<DBCalc *>(e)) {
        QCOMPARE(c->dataField(), text);
        QCOMPARE(c->displayFormat(), mask);
    } else if (auto *v = qobject_cast<SystemVariable *>(e)) {
        // A system variable has no field to compare, so the mask column tells the two uses apart:
        // empty means the page number with the page count, a date mask means the print time.
        QCOMPARE(v->variable(), mask.isEmpty() ? SystemVariable::Variable::PageNofM
                                               : SystemVariable::Variable::PrintDateTime);
        if (!mask.isEmpty())
            QCOMPARE(v->displayFormat(), mask);
    }
}

// The labels are listed as company, year, month and user. The test depends on that order, both for
// the placeholder captions and for the band in which it expects a label.
void TestLayoutsModel::componentsTheWindowReaches_data()
{
    QTest::addColumn<QStringList>("images");
    QTest::addColumn<QStringList>("labels");
    QTest::newRow("RB_RelatorioSintetico") << QStringList{"ppImage1"}
                                           << QStringList{"ppLbEmpresa", "ppLbl_AnoCalendario", "ppLbl_Mes",
                                                          "ppLbl_NomeUsuario"};
    QTest::newRow("RB_RelatorioAnaliticos")
        << QStringList{"ppImg_Empresa"}
        << QStringList{"ppLbl_SinteticoEmpresa", "ppLbl_SinteticoAnoCalendario", "ppLbl_SinteticoMes",
                       "ppLbl_SinteticoNomeUsuario"};
    QTest::newRow("RB_RelatorioAnaliticosEstornoCredito")
        << QStringList{"ppImg_AnaliticoEstornoEmpresa"}
        << QStringList{"ppLbl_AnaliticoEstornoEmpresa", "ppLbl_AnaliticoEstornoAnoCalendario",
                       "ppLbl_AnaliticoEstornoMes", "ppLbl_AnaliticoEstornoNomeUsuario"};
    QTest::newRow("RB_RelatorioSinteticoEstornoCredito")
        << QStringList{"ppImg_SinteticoEstornoEmpresa"}
        << QStringList{"ppLbl_SinteticoEstornoEmpresa", "ppLbl_SinteticoEstornoAnoCalendario",
                       "ppLbl_SinteticoEstornoMes", "ppLbl_SinteticoEstornoNomeUsuario"};
}

// The window finds these components by name at run time, so a rename in a layout would still
// compile and break the window. This test guards those names, along with the state the components
// must have before the window touches them.
void TestLayoutsModel::componentsTheWindowReaches()
{
    QFETCH(QStringList, images);
    QFETCH(QStringList, labels);
    QObject owner;
    Report *r = builder(QTest::currentDataTag())(&owner, nullptr);
    for (const QString &name : images) {
        auto *image = r->findChild<Image *>(name);
        QVERIFY2(image, qPrintable(name));
        // Zero means that no logo has been loaded yet. Code that fills the logo before printing
        // can set the tag to 1 and so load the picture once; a layout built with another value
        // would keep its box empty.
        QCOMPARE(image->tag(), 0);
        QVERIFY(image->isVisible());
        // Stretching without keeping the proportions makes a picture of any shape fill the box,
        // the result that logoFillsItsBox measures on the page.
        QVERIFY(image->stretch() && !image->maintainAspectRatio() && image->center());
        QCOMPARE(image->band(), r->pageHeader());
    }
    const QStringList designTexts = {"LbEmpresa", "Lbl_AnoCalendario", "Lbl_Mes", "Usuário:"};
    for (int i = 0; i < labels.size(); ++i) {
        auto *label = r->findChild<Label *>(labels[i]);
        QVERIFY2(label, qPrintable(labels[i]));
        QCOMPARE(label->caption(), designTexts[i]);
        // The first three labels belong to the page header and the fourth, the user's name, to the
        // page footer.
        QCOMPARE(label->band(), i < 3 ? r->pageHeader() : r->pageFooter());
    }
    // Every band, group and element has a name of its own, so the window's look-ups are
    // never ambiguous.
    QStringList names;
    // The search goes through the whole tree and also meets helper objects, which may have no
    // name. The filter keeps the three kinds of object that get looked up by name.
    for (QObject *o : r->findChildren<QObject *>()) {
        if (!qobject_cast<ReportElement *>(o) && !qobject_cast<Band *>(o) && !qobject_cast<Group *>(o))
            continue;
        // The message gives the class, since a nameless object has no other label to report.
        QVERIFY2(!o->objectName().isEmpty(), o->metaObject()->className());
        QVERIFY2(!names.contains(o->objectName()), qPrintable(o->objectName()));
        names << o->objectName();
    }

    // The type header and the product columns of the analytic credit layout.
    if (r->objectName() == "RB_RelatorioAnaliticosEstornoCredito") {
        auto *header = r->findChild<Band *>("ppGroupHeaderBand5");
        QVERIFY(header);
        QCOMPARE(header->group()->breakField(), QStringLiteral("TIPO"));
        const QStringList product = estornos::reversal::productColumnComponents();
        // The list is used to show and hide columns as a set, so a column added to the layout must
        // be added there and counted here. The prefix of a name tells its band: headings are in
        // the type header, fields in the detail and the remaining sums in the type footer.
        QCOMPARE(product.size(), 19);
        QCOMPARE(product.front(), QStringLiteral("ppLbl_DescricaoProduto"));
        for (const QString &name : product) {
            auto *e = r->findChild<ReportElement *>(name);
            QVERIFY2(e, qPrintable(name));
            const Band *b = e->band();
            if (name.startsWith("ppLbl_"))
                QCOMPARE(b, header);
            else if (name.startsWith("ppDBT_"))
                QCOMPARE(b, r->detail());
            else
                QCOMPARE(b, header->group()->footer());
        }
    }
}

// Builds the four layouts through makeReversalPipeline and makeReversalLayout instead of the
// single builders, and so checks that a choice leads to the matching pipeline and report.
void TestLayoutsModel::commonSettings()
{
    const QList<ReversalReportRun::Choice> choices = {
        ReversalReportRun::Analitico, ReversalReportRun::AnaliticoEstornoCredito, ReversalReportRun::Sintetico,
        ReversalReportRun::SinteticoEstornoCredito};
    for (ReversalReportRun::Choice choice : choices) {
        QObject owner;
        // This query has no statement and is not run; the checks need its address and nothing from
        // its rows.
        nemra::db::Query query;
        const auto c = ReversalReportRun::components(choice);
        QueryDataSource *pipe = estornos::reversal::makeReversalPipeline(choice, &query, &owner);
        QCOMPARE(pipe->objectName(), c.pipeline);
        QCOMPARE(pipe->query(), &query);
        // An analytic pipeline closes its query after the last row, so code that needs the rows
        // afterwards must read them first. The synthetic pipelines leave theirs open.
        QCOMPARE(pipe->closeWhenDone(), c.analytic);
        Report *r = estornos::reversal::makeReversalLayout(choice, &owner, pipe);
        QCOMPARE(r->objectName(), c.report);
        QCOMPARE(r->dataSource(), pipe);
        QCOMPARE(r->deviceType(), Report::DeviceType::Screen);
        QVERIFY(r->allowPrintToFile());
        QCOMPARE(r->defaultFileDeviceType(), QStringLiteral("PDF"));
        // Compared as stored: the folder placeholder is still plain text at this point.
        QCOMPARE(r->textFileName(), QStringLiteral("($MyDocuments)\\Report.pdf"));
        QVERIFY(r->showPrintDialog());
        QVERIFY(r->outlineEnabled());
        QCOMPARE(r->pageSetup().documentName(), QStringLiteral("Report"));
        QCOMPARE(r->pageSetup().printerName(), QStringLiteral("Default"));
        // Set on the report itself, which is what lets brazilianFigures pass while the program's
        // default locale is another one.
        QCOMPARE(r->locale(), QLocale(QLocale::Portuguese, QLocale::Brazil));
    }
}

void TestLayoutsModel::groups_data()
{
    QTest::addColumn<QStringList>("names");
    QTest::newRow("RB_RelatorioAnaliticos")
        << QStringList{"ppGroup_MesExtenso", "ppGroupTipo", "ppGroupID_NOTA_FISCAL"};
    QTest::newRow("RB_RelatorioAnaliticosEstornoCredito") << QStringList{"ppGroup1", "ppGroup2", "ppGroup3"};
}

// The index i runs from the outermost group inwards: month, type, invoice. Several expectations
// are therefore written as conditions on i, and a new group in between would shift them.
void TestLayoutsModel::groups()
{
    QFETCH(QStringList, names);
    QObject owner;
    Report *r = builder(QTest::currentDataTag())(&owner, nullptr);
    // The two analytic layouts name their groups differently, and the first name is enough to tell
    // them apart. Among the values checked here, only the height of the type footer depends on it:
    // 5.027 against 6.085.
    const bool credit = names.front() == "ppGroup1";
    const QList<Group *> g = r->groups();
    QCOMPARE(g.size(), 3);
    const QStringList fields = {"MES", "TIPO", "ID_NOTA_FISCAL"};
    const QList<double> headers = {4.763, 8.731, 0}, footers = {9.525, credit ? 5.027 : 6.085, 0};
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(g[i]->objectName(), names[i]);
        QCOMPARE(g[i]->breakField(), fields[i]);
        // Only the invoice group is kept together across a page break. Months and types may run
        // over several pages and have their headers printed again at the top instead.
        QCOMPARE(g[i]->keepTogether(), i == 2);
        QCOMPARE(g[i]->reprintHeaderOnNewPage(), i < 2);
        QCOMPARE(g[i]->header()->height(), headers[i]);
        QCOMPARE(g[i]->footer()->height(), footers[i]);
        QCOMPARE(g[i]->header()->printHeight(), i == 1 ? Band::PrintHeight::Dynamic : Band::PrintHeight::Static);
    }
    // The invoice group prints nothing. It exists to keep an invoice's lines together and to mark
    // where the suppressed fields start afresh.
    QVERIFY(g[2]->header()->elements().isEmpty() && g[2]->footer()->elements().isEmpty());
    // Type sums restart with each type; the month footer shows data fields, not sums.
    for (DBCalc *c : r->findChildren<DBCalc *>()) {
        QCOMPARE(c->band(), g[1]->footer());
        QCOMPARE(c->resetGroup(), g[1]);
    }
    // Without this count the loop above would also pass for a layout that has no sums at all.
    QVERIFY(r->findChildren<DBCalc *>().size() >= 3);
    // Document, species, series, issue date and category once per invoice.
    const QStringList once = {"DOCUMENTO", "ESPECIE", "SERIE", "DATA_EMISSAO", "CATEGORIA"};
    for (const ReportElement *e : r->detail()->elements()) {
        auto *t = qobject_cast<const DBText *>(e);
        QVERIFY(t);
        // The flag must match the list in both directions. If an amount were suppressed too, two
        // lines of equal value would show it once and the column would no longer add up to the
        // printed sum.
        QCOMPARE(t->suppressRepeatedValues(), once.contains(t->dataField()));
        // Suppression ends with the invoice, so the next one prints its document number and date
        // even when they equal those before.
        if (t->suppressRepeatedValues())
            QCOMPARE(t->suppressResetGroup(), g[2]);
    }
}

// Figures print with Brazilian separators even on a machine set up otherwise.
void TestLayoutsModel::brazilianFigures_data()
{
    QTest::addColumn<QString>("layout");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("element");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("expected");
    QTest::newRow("factor, three decimals") << "RB_RelatorioSintetico" << "FATOR" << "ppDBT_FATOR" << 12.3456
                                            << "12,346%";
    QTest::newRow("amount") << "RB_RelatorioSintetico" << "CREDITO" << "ppDBT_CREDITO" << -1234.5 << "-1.234,50";
    // The fixture has a single row, so the sum equals the value and the case tests the formatting
    // of a total, not the adding.
    QTest::newRow("total") << "RB_RelatorioSintetico" << "CREDITO" << "DBCalc_CREDITO" << -1234.5 << "-1.234,50";
    QTest::newRow("millions") << "RB_RelatorioSintetico" << "FATURAMENTO" << "ppDBT_FATURAMENTO" << 1234567.891
                              << "1.234.567,89";
    // Two decimals round -0.004 to zero, and the sign has to go with it: the expected text is 0,00
    // and not -0,00.
    QTest::newRow("small negative rounds to zero") << "RB_RelatorioSintetico" << "CREDITO" << "ppDBT_CREDITO" << -0.004
                                                   << "0,00";
    QTest::newRow("factor, two decimals") << "RB_RelatorioSinteticoEstornoCredito" << "FATOR" << "ppDBT_FATOR"
                                          << 12.3456 << "12,35%";
    QTest::newRow("month factor") << "RB_RelatorioAnaliticos" << "FATOR" << "ppDBT_FATOR" << 12.3456 << "12,346%";
    QTest::newRow("reduction rate") << "RB_RelatorioAnaliticos" << "ALIQUOTA_REDUCAO_ICMS"
                                    << "ppDBT_ALIQUOTA_REDUCAO_ICMS" << 33.333 << "33,333%";
    QTest::newRow("type sum") << "RB_RelatorioAnaliticosEstornoCredito" << "VALOR_ICMS_ESTORNAR"
                              << "DBCalc_VALOR_ICMS_ESTORNAR" << -1234.5 << "-1.234,50";
    QTest::newRow("credit month factor") << "RB_RelatorioAnaliticosEstornoCredito" << "FATOR" << "ppDBT_FATOR"
                                         << 12.3456 << "12,35%";
}

// Prints one row and compares the text of one element. The value goes in as a number, so that the
// mask and the report's locale do the whole conversion.
void TestLayoutsModel::brazilianFigures()
{
    QFETCH(QString, layout);
    QFETCH(QString, field);
    QFETCH(QString, element);
    QFETCH(double, value);
    QFETCH(QString, expected);
    Restore restore{QLocale()};
    // United States separators are the reverse of the Brazilian ones, so an element that fell back
    // to the default locale would show at once: 1234567.891 would print as 1,234,567.89 instead of
    // 1.234.567,89.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));

    // The group fields are filled so that the analytic layouts form one month, one type and one
    // invoice around the tested value.
    QVariantMap row{{field, value}, {"ORDER_TIPO", 0.0}, {"MES", "01"}, {"TIPO", "T"}, {"ID_NOTA_FISCAL", 1.0}};
    Fixture f(layout, {row});
    const auto doc = f.report->generate();
    const QList<Printed> printed = printedBy(*doc, *f.report, f.find<TextElement>(element));
    QVERIFY(!printed.isEmpty());
    QCOMPARE(printed.last().text, expected);
}

// A caption string is a whole printed line, its labels joined from left to right. The synthetic
// layouts have two such lines because their headings are stacked, so a heading like "Crédito" over
// "Apropriado" is split between both strings.
void TestLayoutsModel::headerAndFooterTexts_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QStringList>("columnCaptions");
    QTest::newRow("RB_RelatorioSintetico")
        << " Relatório Sintético de Estornos Consumo Próprio"
        << QStringList{"Faturamento ICMS - INSUMOS",
                       "Mês Consumo Próprio Total Faturamento Escriturado Devolução Crédito Fator ICMS a Estornar"};
    QTest::newRow("RB_RelatorioAnaliticos")
        << " Relatório Analítico de Estornos Consumo Próprio"
        << QStringList{"Documento Espécie Série Emissão Categoria Produto Descrição Valor Contábil CST CFOP Base ICMS "
                       "Alíq ICMS Redução Valor ICMS"};
    QTest::newRow("RB_RelatorioAnaliticosEstornoCredito")
        << "Estornos de Créditos Proporcional as Saídas Beneficiadas Analítico"
        << QStringList{"Documento Espécie Série Emissão Categoria Produto Descrição Valor Contábil CST CFOP Base ICMS "
                       "Alíq ICMS Redução Valor ICMS ICMS a Estornar"};
    QTest::newRow("RB_RelatorioSinteticoEstornoCredito")
        << "Estornos de Créditos Proporcional as Saídas Beneficiadas Sintético"
        << QStringList{"FATURAMENTO ICMS - INSUMOS Crédito",
                       "Mês Saídas Beneficiadas Média Saídas sem Retorno Média Escriturado Devolução Crédito Fator "
                       "Estorno Apropriado"};
}

void TestLayoutsModel::headerAndFooterTexts()
{
    QFETCH(QString, title);
    QFETCH(QStringList, columnCaptions);
    // One row is enough to make the headers print, and the fields it leaves out are null. The
    // short result also keeps everything on page 0, the page read below.
    Fixture f(QTest::currentDataTag(), {QVariantMap{{"MES", "01"}, {"TIPO", "T"}, {"ID_NOTA_FISCAL", 1.0}}});
    const auto doc = f.report->generate();
    QCOMPARE(doc->pageCount(), 1);
    const QStringList lines = doc->textLines(0);
    // Gathers the single pieces of text, whereas lines holds pieces joined by their position on
    // the page. A caption is looked up here as a piece and below as part of its line, which also
    // proves that it stands next to its neighbours.
    QStringList texts;
    for (const auto &t : doc->texts(0))
        texts << t.text;
    for (const QString &t : {title, QStringLiteral("Empresa:"), QStringLiteral("LbEmpresa"),
                             QStringLiteral("Ano Calendário:"), QStringLiteral("Lbl_AnoCalendario"),
                             QStringLiteral("Mês:"), QStringLiteral("Lbl_Mes"), QStringLiteral("FIS007")})
        QVERIFY2(texts.contains(t), qPrintable(t));
    QCOMPARE(lines.first(), title);
    QCOMPARE(lines.at(1), QStringLiteral("Empresa: LbEmpresa"));
    const QString missing = missingInOrder(lines, columnCaptions);
    QVERIFY2(missing.isEmpty(), qPrintable(missing + " in\n" + lines.join('\n')));
    // The user's label still shows its placeholder here, hence the repeated word, and the time is
    // the fixed one set by the fixture.
    QCOMPARE(lines.last(),
             QStringLiteral("VELMORIX Software Usuário: Usuário: Emissão: 20/12/2024 8:05 Página 1 de 1"));
}

void TestLayoutsModel::logoFillsItsBox_data()
{
    QTest::addColumn<QString>("layout");
    QTest::addColumn<QString>("image");
    QTest::addColumn<QSize>("picture");
    // The shapes are 10:1 and 1:10, while the box is about 2.5:1. If the proportions were kept,
    // the wide picture would be 4.07 mm high instead of 16.1 and the tall one 1.61 mm wide instead
    // of 40.7, so both directions would show an error.
    for (const QSize &size : {QSize(300, 30), QSize(20, 200)}) {
        const QString shape = size.width() > size.height() ? "wide" : "tall";
        QTest::addRow("%s %s", "Sintetico", qPrintable(shape)) << layouts()[0] << "ppImage1" << size;
        QTest::addRow("%s %s", "Analiticos", qPrintable(shape)) << layouts()[1] << "ppImg_Empresa" << size;
        QTest::addRow("%s %s", "AnaliticosEstornoCredito", qPrintable(shape))
            << layouts()[2] << "ppImg_AnaliticoEstornoEmpresa" << size;
        QTest::addRow("%s %s", "SinteticoEstornoCredito", qPrintable(shape))
            << layouts()[3] << "ppImg_SinteticoEstornoEmpresa" << size;
    }
}

// Measures the picture on the generated page, after stretching and placing, not the element's
// settings.
void TestLayoutsModel::logoFillsItsBox()
{
    QFETCH(QString, layout);
    QFETCH(QString, image);
    QFETCH(QSize, picture);
    Fixture f(layout, {QVariantMap{{"MES", "01"}, {"TIPO", "T"}, {"ID_NOTA_FISCAL", 1.0}}});
    QImage logo(picture, QImage::Format_RGB32);
    logo.fill(Qt::darkGreen);
    // The picture must be set before generate(), which lays out whatever the element holds at that
    // moment.
    f.find<Image>(image)->setPicture(logo);
    const auto doc = f.report->generate();
    // Counted because the checks sit inside the loop: a page without a picture would otherwise
    // pass.
    int found = 0;
    for (const DisplayItem &item : doc->page(0).items) {
        if (item.kind != DisplayItem::Kind::Image)
            continue;
        ++found;
        const QRectF box(item.x, item.y, item.w, item.h);
        // Page coordinates are the margins plus the element's place in the header, the topmost
        // band: 6.35 + 1.1 = 7.45 from the left and 6.35 + 0.5 = 6.85 from the top.
        const QRectF expected(6.35 + 1.1, 6.35 + 0.5, 40.7, 16.1);
        QVERIFY2(std::abs(box.left() - expected.left()) < 1e-4 && std::abs(box.top() - expected.top()) < 1e-4
                     && std::abs(box.width() - expected.width()) < 1e-4
                     && std::abs(box.height() - expected.height()) < 1e-4,
                 qPrintable(QStringLiteral("%1 %2 %3 %4").arg(box.x()).arg(box.y()).arg(box.width())
                                .arg(box.height())));
    }
    QCOMPARE(found, 1);
}

// An invoice's document fields print on its first line only, and again for the next
// invoice even when equal; type sums restart at each type and each month, even for the
// same type text; the month footer shows the month's figures.
void TestLayoutsModel::oncePerInvoiceAndSumsPerType()
{
    const QString consumo = "Faturamento - Consumo Próprio", insumos = "ICMS - INSUMOS Escriturado";
    const QDate jan5(2024, 1, 5), jan6(2024, 1, 6), feb3(2024, 2, 3);
    // The first three rows are one invoice. The fourth is another invoice with the same document
    // number, date and category, which separates a reset per invoice from a mere comparison of
    // values. The last row repeats the January type text in February to test the restart by month.
    Fixture f("RB_RelatorioAnaliticos",
              {item("01", consumo, 0, 1, 1001, jan5, "VENDA", "P1", 100, 18),
               item("01", consumo, 0, 1, 1001, jan5, "VENDA", "P2", 200, 36),
               item("01", consumo, 0, 1, 1001, jan5, "VENDA", "P3", 300, 54),
               item("01", consumo, 0, 2, 1001, jan5, "VENDA", "P4", 50, 9),
               item("01", insumos, 2, 3, 2001, jan6, "CONSUMO PRÓPRIO", "P5", 1000, 180),
               item("02", consumo, 0, 4, 1002, feb3, "VENDA", "P6", 10, 1.8)});
    const auto doc = f.report->generate();
    QCOMPARE(doc->pageCount(), 1);

    // Gives one string per detail line, the named fields joined by a bar in the order listed. A
    // suppressed field leaves an empty place, so P2 shows six bars in a row before its amount.
    const QStringList rows = detailRows(*doc, *f.report,
                                        {"ppDBT_CODIGO_PRODUTO", "ppDBT_DOCUMENTO", "ppDBT_ESPECIE", "ppDBT_SERIE",
                                         "ppDBT_DATA_EMISSAO", "ppDBT_CATEGORIA", "ppDBT_VALOR_CONTABIL"});
    QCOMPARE(rows, QStringList({"P1|1001|NFE|1|05/01/2024|VENDA|100,00", "P2||||||200,00", "P3||||||300,00",
                                "P4|1001|NFE|1|05/01/2024|VENDA|50,00",
                                // A category longer than its column is cut, not overprinted.
                                QStringLiteral("P5|2001|NFE|1|06/01/2024|CONSU%1|1.000,00").arg(QChar(0x2026)),
                                "P6|1002|NFE|1|03/02/2024|VENDA|10,00"}));

    // The first type adds up over both of its invoices: 100 + 200 + 300 + 50 = 650,00 and 18 + 36
    // + 54 + 9 = 117,00. The base equals the accounting value because none of these rows counts as
    // billing in item(). February starts again at 10,00 although its type text is the same.
    const QStringList expected = {"JANEIRO", consumo, "650,00 650,00 117,00", insumos, "1.000,00 1.000,00 180,00",
                                  "Total Mês JANEIRO Crédito 820,00 Fator 12,346% ICMS Estornar 101,23", "FEVEREIRO",
                                  consumo, "10,00 10,00 1,80",
                                  "Total Mês FEVEREIRO Crédito -1.234,50 Fator 0,000% ICMS Estornar 0,00"};
    const QStringList lines = doc->textLines(0);
    const QString missing = missingInOrder(lines, expected);
    QVERIFY2(missing.isEmpty(), qPrintable(missing + " in\n" + lines.join('\n')));

    // Outline: the page, then each month with its types (and invoices) under it.
    QStringList outline;
    // Leaves out the entries from level 3 on, the invoices, so the expected list shows pages,
    // months and types alone.
    for (const OutlineEntry &e : doc->outline())
        if (e.level < 3)
            outline << QStringLiteral("%1:%2").arg(e.level).arg(e.title);
    // A month's entry is titled with its break value, "01", and not with the month's name printed
    // in its header.
    QCOMPARE(outline, QStringList({"0:Página 1", "1:01", "2:" + consumo, "2:" + insumos, "1:02", "2:" + consumo}));
}

// The report window hides the product headings, fields and sums for the billing types
// (ORDER_TIPO 2 and 3) and shows them again for the next input type; the setting made by
// the type header holds for its lines and its footer.
void TestLayoutsModel::productColumnsOfBillingTypes()
{
    const QString esc = "ICMS - INSUMOS Escriturado", dev = "ICMS - INSUMOS Devolução",
                  ben = "FATURAMENTO - Saídas Beneficiadas", sem = "FATURAMENTO - Saídas sem Retorno";
    // January goes from an input type to two billing types, and February returns to an input type,
    // so the columns have to disappear, stay away and come back. The billing rows have no product
    // but do have ICMS of 90 and 126, which would show if a field or sum stayed visible.
    Fixture f("RB_RelatorioAnaliticosEstornoCredito",
              {item("01", esc, 0, 1, 510101, {2024, 1, 3}, "COMPRA", "A", 100, 18, 18),
               item("01", esc, 0, 1, 510101, {2024, 1, 3}, "COMPRA", "B", 200, 36, 0),
               item("01", ben, 2, 2, 10206, {2024, 1, 10}, "VENDA", {}, 500, 90),
               item("01", sem, 3, 3, 10101, {2024, 1, 4}, "VENDA", {}, 700, 126),
               item("02", dev, 1, 4, 10207, {2024, 2, 22}, "COMPRA", "C", 50, 9, 9)});
    // Must be connected before generate(), because the visibility is decided while the type
    // headers are being laid out.
    hideProductColumnsOfBillingTypes(f);
    const auto doc = f.report->generate();
    QCOMPARE(doc->pageCount(), 1);

    const QString all = "Documento Espécie Série Emissão Categoria Produto Descrição Valor Contábil CST CFOP Base ICMS "
                        "Alíq ICMS Redução Valor ICMS ICMS a Estornar";
    // What remains of the headings for a billing type. The accounting value and the CFOP are not
    // product columns and keep their places, so the gaps left by the hidden headings vanish only
    // in the joined text.
    const QString billing = "Documento Espécie Série Emissão Categoria Valor Contábil CFOP";
    // The first type adds 100 + 200 = 300,00 for both value and base, 18 + 36 = 54,00 of ICMS and
    // 18 + 0 = 18,00 to reverse. Its second line starts at the product, as the document fields
    // belong to the same invoice. A billing footer has the accounting value alone.
    const QStringList expected = {
        "JANEIRO", esc, all,
        "510101 NFE 1 03/01/2024 COMPRA A Item A 100,00 000 5949 100,00 18,00% 0,000% 18,00 18,00",
        "B Item B 200,00 000 5949 200,00 18,00% 0,000% 36,00 0,00", "300,00 300,00 54,00 18,00",
        ben, billing, "10206 NFE 1 10/01/2024 VENDA 500,00 6101", "500,00",
        sem, billing, "10101 NFE 1 04/01/2024 VENDA 700,00 6101", "700,00",
        "Total Mês JANEIRO Crédito 820,00 Fator 12,35% ICMS Estornar 101,23",
        "FEVEREIRO", dev, all,
        // "COMPRA" is a little wider than its column: it uses the free room beside it.
        "10207 NFE 1 22/02/2024 COMPRA C Item C 50,00 000 5949 50,00 18,00% 0,000% 9,00 9,00",
        "50,00 50,00 9,00 9,00"};
    const QStringList lines = doc->textLines(0);
    const QString missing = missingInOrder(lines, expected);
    QVERIFY2(missing.isEmpty(), qPrintable(missing + " in\n" + lines.join('\n')));
    // Nothing of the billing lines' own ICMS (90,00; 126,00) reaches the page.
    QVERIFY(!lines.join('\n').contains("90,00") && !lines.join('\n').contains("126,00"));
}

// Captions, fields and sums of one line never overlap, keep clear of the header's vertical
// rules and stay on the printable width; the logo and the title do not meet.
void TestLayoutsModel::nothingRunsIntoAnything_data()
{
    QTest::addColumn<QString>("layout");
    for (const QString &l : layouts())
        QTest::newRow(qPrintable(l)) << l;
}

// Works on the design geometry without generating a page, so it compares the boxes of the elements
// and not the texts that data would put in them. Labels are as wide as their design captions.
void TestLayoutsModel::nothingRunsIntoAnything()
{
    QFETCH(QString, layout);
    QObject owner;
    Report *r = builder(layout)(&owner, nullptr);
    const double width = r->pageSetup().printableWidth();
    // Bands are compared one at a time, since positions are relative to the band. A column in the
    // detail may therefore have the same x as a vertical rule in the page header without counting
    // as a crossing.
    QList<Band *> bands = {r->pageHeader(), r->detail(), r->pageFooter(), r->summary()};
    for (Group *g : r->groups())
        bands << g->header() << g->footer();
    for (Band *band : bands) {
        QList<ReportElement *> boxes;
        QList<Line *> rules;
        for (ReportElement *e : band->elements()) {
            if (auto *line = qobject_cast<Line *>(e)) {
                // Horizontal rules are checked against the page width but not against the texts;
                // only vertical ones separate columns.
                if (line->orientation() == Qt::Vertical)
                    rules << line;
                QVERIFY2(line->left() >= 0 && line->left() + line->width() <= width + 0.001,
                         qPrintable(line->objectName()));
            } else if (e->kind() != ReportElement::Kind::Shape) {
                // Shapes are left out because texts lie on them by design: the report code at
                // 185.2 sits inside the box that starts at 183.3.
                boxes << e;
            }
        }
        for (ReportElement *a : boxes) {
            const QString who = band->objectName() + ' ' + a->objectName();
            // "Total Mês" is a hair (0.04) wider than its box; the report code may reach the right
            // margin's first millimetre, as its grey box does.
            QVERIFY2(a->left() >= -0.05 && a->left() + a->width() <= width + 0.7, qPrintable(who));
            const QRectF ra = a->rect();
            for (ReportElement *b : boxes) {
                // Comparing the names takes each pair once, which works because names are unique
                // within a report, as componentsTheWindowReaches checks.
                if (a == b || a->objectName() > b->objectName())
                    continue;
                const QRectF rb = b->rect();
                // Boxes that share no height cannot collide, whatever their x. Edges that just
                // touch count as separate, so stacked headings pass.
                if (ra.bottom() <= rb.top() || rb.bottom() <= ra.top())
                    continue;
                // One of the two differences is the real distance and the other is negative. For
                // boxes from 10 to 20 and from 22 to 30 the result is max(2, -20) = 2; if the
                // second began at 18 it would be max(-2, -20) = -2, an overlap of 2 mm.
                const double gap = std::max(rb.left() - ra.right(), ra.left() - rb.right());
                // Fixed-width fields may share an edge; a label keeps a visible gap.
                const bool fields = a->kind() != ReportElement::Kind::Label && b->kind() != ReportElement::Kind::Label;
                const QString what = QStringLiteral("%1 meets %2 (gap %3)").arg(who, b->objectName()).arg(gap);
                // The small negative limit absorbs rounding where two fields share an edge. Pairs
                // with a label need 0.3 mm, which "Empresa:" meets in the synthetic layout: it
                // ends at 26.0 and the company's name starts at 26.7.
                QVERIFY2(gap >= (fields ? -0.001 : 0.3), qPrintable(what));
            }
            for (Line *rule : rules) {
                if (ra.bottom() <= rule->top() || rule->top() + rule->height() <= ra.top())
                    continue;
                // The rule must stand at least 0.2 mm outside the box, on either side; one that
                // runs through the box or touches its edge fails both conditions.
                QVERIFY2(rule->left() <= ra.left() - 0.2 || rule->left() >= ra.right() + 0.2,
                         qPrintable(QStringLiteral("%1 crosses %2").arg(who, rule->objectName())));
            }
        }
    }
}

// The include after this line is needed because the Q_OBJECT class is declared in a source file:
// its generated code must be compiled where the class is visible, or the program does not link.
NEMRA_TEST_MAIN(TestLayoutsModel)
#include "tst_layouts_model.moc"
