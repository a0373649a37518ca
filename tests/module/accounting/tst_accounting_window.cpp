// The accounting-inconsistency window on a real server: what it reads when it is made
// (the list, the company and the period of its header) and its report, printed through the
// print dialog into a PDF that is read back.
#include "accounting/TF_ProcessarContabilizacaoInconsistencia.h"
#include "data/TDataModule_Library.h"
#include "errors/TF_Erro.h"
#include "host/Library.h"
#include "session/SessionContext.h"
#include "session/ShortDateFormat.h"

#include "../errors/ModalDriver.h"
#include "ModuleSupport.h"
#include "NemraTest.h"
#include "db/Query.h"
#include "report/Document.h"
#include "report/Report.h"
#include "ui/Application.h"
#include "ui/ServiceDoubles.h"
#include "widgets/SpeedButton.h"
#include "widgets/db/DBGrid.h"
#include "widgets/db/DBGridColumn.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QProcess>
#include <QRegularExpression>
#include <QTableView>
#include <QTemporaryDir>
#include <QToolBar>

using namespace nemra::test;

namespace {

struct Finding
{
    double empresa;
    QDateTime data;
    double chave;
    QString especie;
    QString documento;
    QString descricao;
};

// A description over 250 characters whose end is easy to find.
QString longDescription()
{
    QString text = QStringLiteral("Centro de custo obrigatório não informado no rateio do frete sobre compras.");
    int n = 1;
    while (text.size() < 400)
        text += QStringLiteral(" Item %1 rateado sem centro de custo válido.").arg(n++);
    return text + QStringLiteral(" Fim da descrição completa.");
}

QString pdfText(const QString &pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

QString withoutBlanks(QString text)
{
    return text.remove(QRegularExpression(QStringLiteral("\\s+")));
}

} // namespace

class TestAccountingWindow : public QObject
{
    Q_OBJECT

    std::unique_ptr<ScratchDatabase> m_db;
    std::unique_ptr<HostConnection> m_host;
    std::unique_ptr<nemra::ui::ServiceDoubles> m_services;
    QTemporaryDir m_dir;

    void record(const QList<Finding> &rows)
    {
        nemra::db::Query q;
        q.setDatabaseName(QStringLiteral("TestHost"));
        q.setSql({QStringLiteral("insert into nemra_fis.inconsistencia_contabilizacao"),
                  QStringLiteral("  (codigo_empresa, data, chave, especie, documento, descricao_erro)"),
                  QStringLiteral("values (:e, :d, :c, :s, :doc, :descr)")});
        for (const Finding &f : rows) {
            q.paramByName(QStringLiteral("e")).setAsFloat(f.empresa);
            q.paramByName(QStringLiteral("d")).setAsDateTime(f.data);
            q.paramByName(QStringLiteral("c")).setAsFloat(f.chave);
            q.paramByName(QStringLiteral("s")).setAsString(f.especie);
            q.paramByName(QStringLiteral("doc")).setAsString(f.documento);
            q.paramByName(QStringLiteral("descr")).setAsString(f.descricao);
            q.execSql();
        }
    }
    TF_ProcessarContabilizacaoInconsistencia *createWindow()
    {
        return estornos::application()->createForm(F_ProcessarContabilizacaoInconsistencia);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_db = std::make_unique<ScratchDatabase>();
        pointModuleAt(*m_db);
        TDataModule_Library::setTranslationFilePath(m_dir.filePath(QStringLiteral("traducaodevexpress.ini")));
        addCompany(*m_db, 1, QStringLiteral("Comércio São João Ltda"));
    }
    void init()
    {
        m_services = std::make_unique<nemra::ui::ServiceDoubles>();
        estornos::startUp();
        m_host = std::make_unique<HostConnection>(*m_db);
        estornos::dbSync(m_host->handle);
    }
    void cleanup()
    {
        estornos::unload();
        QVERIFY(!F_ProcessarContabilizacaoInconsistencia);
        m_host.reset();
        m_services.reset();
    }

    void headerTextsAtCreation_data()
    {
        QTest::addColumn<int>("company");
        QTest::addColumn<QString>("name");
        QTest::newRow("current company: its name in capitals, a to z only")
            << 1 << QStringLiteral("COMéRCIO SãO JOãO LTDA");
        QTest::newRow("no current company") << 0 << QStringLiteral("<Todas>");
        QTest::newRow("negative code") << -1 << QStringLiteral("<Todas>");
    }
    void headerTextsAtCreation()
    {
        QFETCH(int, company);
        QFETCH(QString, name);
        m_host->exec(QStringLiteral("BEGIN NEMRA.PKG_NEMRA.SET_EMPRESA(%1); END;").arg(company));

        TF_ProcessarContabilizacaoInconsistencia *w = createWindow();
        const QString today = DaysToDateStr(DataHoraServidor());

        QCOMPARE(w->sEmpresaContabil, name);
        // The day the window was made, twice.
        QCOMPARE(w->sPeriodoContabil, today + QStringLiteral(" a ") + today);
        QVERIFY(QRegularExpression(QStringLiteral("^\\d\\d/\\d\\d/\\d{4} a \\d\\d/\\d\\d/\\d{4}$"))
                    .match(w->sPeriodoContabil)
                    .hasMatch());
        QVERIFY(w->Q_Inconsistencia->isActive());
        QCOMPARE(w->caption(), QStringLiteral("Inconsistências Contábeis"));
        QCOMPARE(w->B_Imprime->caption(), QStringLiteral("&Imprime"));
        QCOMPARE(w->B_Imprime->hint(), QStringLiteral("Imprimir o relatório"));
        // The tool bar: B_Sair, the divider, B_Imprime.
        QList<QWidget *> order;
        for (QAction *a : w->ToolBar1->actions())
            if (QWidget *b = w->ToolBar1->widgetForAction(a))
                order.append(b);
        QCOMPARE(order.mid(order.indexOf(w->B_Sair), 3),
                 (QList<QWidget *>{w->B_Sair, w->ToolButton1, w->B_Imprime}));
    }

    // The list, ordered by date and kind; the description shortened to 250 characters for
    // the grid, whole for the report.
    void theList()
    {
        const QString longText = longDescription();
        QVERIFY(longText.size() > 250);
        const QDateTime d1(QDate(2024, 3, 4), QTime(0, 0)), d2(QDate(2024, 3, 5), QTime(0, 0));
        record({{1, d2, 30, QStringLiteral("CT-e"), QStringLiteral("000000003"), QStringLiteral("terceira")},
                {1, d1, 20, QStringLiteral("NF-e SAÍDA"), QStringLiteral("000000002"), longText},
                {2, d1, 10, QStringLiteral("NF-e ENTRADA"), QStringLiteral("000000001"), QStringLiteral("primeira")}});

        TF_ProcessarContabilizacaoInconsistencia *w = createWindow();
        nemra::db::Query *q = w->Q_Inconsistencia;
        QCOMPARE(q->sql(), (QStringList{QStringLiteral("select i.*,"),
                                        QStringLiteral("       substr(i.descricao_erro, 1, 250) descricao"),
                                        QStringLiteral("  from nemra_fis.inconsistencia_contabilizacao i"),
                                        QStringLiteral("order by i.data,"), QStringLiteral("         i.especie"),
                                        QStringLiteral(" ")}));
        QCOMPARE(q->recordCount(), 3);
        QStringList order;
        for (q->first(); !q->eof(); q->next())
            order.append(q->fieldByName(QStringLiteral("DOCUMENTO"))->asString());
        QCOMPARE(order, (QStringList{QStringLiteral("000000001"), QStringLiteral("000000002"),
                                     QStringLiteral("000000003")}));
        q->setRecNo(2);
        QCOMPARE(q->fieldByName(QStringLiteral("DESCRICAO_ERRO"))->asString(), longText);
        QCOMPARE(q->fieldByName(QStringLiteral("DESCRICAO"))->asString(), longText.left(250));

        // The grid: its columns in order, and the shortened description.
        w->show();
        nemra::widgets::DBGrid *grid = w->cxGrid1;
        QCOMPARE(w->findChild<QTableView *>(QStringLiteral("cxGrid1DBTableView1")), grid->view());
        QCOMPARE(grid->rowCount(), 3);
        QStringList captions, fields;
        for (nemra::widgets::DBGridColumn *c : grid->columns()) {
            captions.append(c->caption());
            fields.append(c->fieldName());
            QCOMPARE(c->headerAlignment(), Qt::Alignment(Qt::AlignCenter));
            QCOMPARE(w->findChild<nemra::widgets::DBGridColumn *>(QStringLiteral("cxGrid1DBTableView1") + c->fieldName()),
                     c);
        }
        QCOMPARE(captions, (QStringList{QStringLiteral("Empresa"), QStringLiteral("Data"), QStringLiteral("Chave"),
                                        QStringLiteral("Espécie"), QStringLiteral("Documento"),
                                        QStringLiteral("Descrição")}));
        QCOMPARE(fields, (QStringList{QStringLiteral("CODIGO_EMPRESA"), QStringLiteral("DATA"), QStringLiteral("CHAVE"),
                                      QStringLiteral("ESPECIE"), QStringLiteral("DOCUMENTO"),
                                      QStringLiteral("DESCRICAO")}));
        const int widths[] = {76, 74, 69, 126, 146};
        int used = 0;
        for (int i = 0; i < 5; ++i) {
            QCOMPARE(grid->columnWidth(i), widths[i]);
            used += widths[i];
        }
        // The description takes the rest of the width.
        QCOMPARE(grid->columnWidth(5), grid->view()->viewport()->width() - used);
        QCOMPARE(grid->displayText(0, 3), QStringLiteral("NF-e ENTRADA"));
        QCOMPARE(grid->displayText(0, 1), QStringLiteral("04/03/2024"));
        QCOMPARE(grid->displayText(1, 5), longText.left(250));
        QCOMPARE(grid->footerText(0), QStringLiteral("Total:3"));
    }

    // The footer counts the listed rows, with thousands separators.
    void footerCountsTheRows()
    {
        m_host->exec(QStringLiteral(
            "insert into nemra_fis.inconsistencia_contabilizacao (codigo_empresa, data, chave, especie, documento, "
            "descricao_erro) select 1, date '2024-03-04', n, 'CT-e', to_char(n, 'FM000000000'), 'x' "
            "from generate_series(1, 1234) n"));
        TF_ProcessarContabilizacaoInconsistencia *w = createWindow();
        QCOMPARE(w->cxGrid1->rowCount(), 1234);
        QCOMPARE(w->cxGrid1->footerText(0), QStringLiteral("Total:1.234"));
        QVERIFY(w->cxGrid1->footerText(5).isEmpty());
    }

    // B_Imprime: the print dialog (answered by the double: into a PDF file), the header with
    // the company and the period, every row, the long description whole and the band grown
    // with it, a description's own empty line kept, page numbers.
    void printedReport()
    {
        const QString longText = longDescription();
        const QString lines = QStringLiteral("Lançamento desbalanceado:\n\nDébitos R$ 1.250,00\nCréditos R$ 1.205,00");
        const QDateTime day(QDate(2024, 3, 4), QTime(0, 0));
        QList<Finding> rows{{1, day, 480017, QStringLiteral("NF-e SAÍDA"), QStringLiteral("000100037"), longText},
                            {1, day, 480034, QStringLiteral("NF-e SAÍDA"), QStringLiteral("000100074"), lines}};
        // Enough rows for a second page.
        for (int i = 0; i < 70; ++i)
            rows.append({1, day.addDays(1), 490000.0 + i, QStringLiteral("CT-e"),
                         QStringLiteral("%1").arg(200000 + i, 9, 10, QLatin1Char('0')),
                         QStringLiteral("Histórico padrão inexistente %1.").arg(i)});
        record(rows);

        TF_ProcessarContabilizacaoInconsistencia *w = createWindow();
        w->show();
        const QString pdf = m_dir.filePath(QStringLiteral("inconsistencias.pdf"));
        m_services->printDialog.setOutputFile(pdf);
        QTest::mouseClick(w->B_Imprime, Qt::LeftButton);

        QCOMPARE(m_services->printDialog.count(), 1);
        QCOMPARE(m_services->printDialog.calls().last().parent, w);
        QVERIFY(m_services->printDialog.calls().last().options.printToFileEnabled);
        QVERIFY(m_services->message.count() == 0);
        QVERIFY(w->isVisible());
        // The grid's list is still there after printing.
        QVERIFY(w->Q_Inconsistencia->isActive());
        QCOMPARE(w->Q_Inconsistencia->recordCount(), rows.size());

        const QString text = pdfText(pdf);
        QVERIFY2(!text.isEmpty(), "pdftotext gave nothing");
        const QString today = QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"));
        for (const QString &s : {QStringLiteral("Relação Inconsistências Contabilização"),
                                 QStringLiteral("Empresa: COMéRCIO SãO JOãO LTDA"),
                                 QStringLiteral("Período: ") + w->sPeriodoContabil, QStringLiteral("Espécie"),
                                 QStringLiteral("Descrição"), QStringLiteral("Nemra - Sistemas Corporativos - RB"),
                                 QStringLiteral("Emissão: ") + today, QStringLiteral("04/03/2024"),
                                 QStringLiteral("480017"), QStringLiteral("000100037")})
            QVERIFY2(text.contains(s), qPrintable(s));
        QVERIFY(QRegularExpression(QStringLiteral("Pag\\.:\\s+1\\b")).match(text).hasMatch());
        QVERIFY(QRegularExpression(QStringLiteral("Pag\\.:\\s+2\\b")).match(text).hasMatch());
        // The long description whole, across as many lines as it needs.
        QVERIFY2(withoutBlanks(text).contains(withoutBlanks(longText)), qPrintable(text.left(3000)));

        // From the generated pages: the band grew, the next row starts below the last line
        // of the long description, and the empty line inside a description is kept.
        auto document = w->Relatorio->lastDocument();
        QVERIFY(document);
        QCOMPARE(document->pageCount(), 2);
        const auto texts = document->texts(0);
        double descriptionBottom = 0, descriptionTop = -1, nextRowTop = -1;
        double debitsTop = -1, headlineTop = -1, lineHeight = 0;
        for (const auto &t : texts) {
            if (t.box.left() >= 107.9 + 6.35 && t.box.top() > 40 && t.box.top() < 200 && nextRowTop < 0) {
                if (descriptionTop < 0)
                    descriptionTop = t.box.top();
                descriptionBottom = std::max(descriptionBottom, t.box.bottom());
                lineHeight = t.box.height();
            }
            if (t.text == QStringLiteral("480034"))
                nextRowTop = t.box.top();
            if (t.text.startsWith(QStringLiteral("Lançamento desbalanceado")))
                headlineTop = t.box.top();
            if (t.text.startsWith(QStringLiteral("Débitos")))
                debitsTop = t.box.top();
        }
        QVERIFY(descriptionTop > 0);
        QVERIFY2(descriptionBottom - descriptionTop > 4 * lineHeight, "the description should take several lines");
        QVERIFY2(nextRowTop >= descriptionBottom - 0.01, "the next row overlaps the description");
        // One empty line between the headline and the debits.
        QVERIFY(headlineTop > 0 && debitsTop > headlineTop);
        QVERIFY2(debitsTop - headlineTop > 1.8 * lineHeight, "the empty line was dropped");

        // NEMRA_KEEP_PDF=file keeps the PDF, to look at its pages.
        if (qEnvironmentVariableIsSet("NEMRA_KEEP_PDF")) {
            const QString keep = qEnvironmentVariable("NEMRA_KEEP_PDF");
            QFile::remove(keep);
            QFile::copy(pdf, keep);
        }
    }

    // Printing cancelled in the dialog prints nothing and leaves the window as it was.
    void cancelledPrint()
    {
        record({{1, QDateTime(QDate(2024, 3, 4), QTime(0, 0)), 1, QStringLiteral("CT-e"), QStringLiteral("1"),
                 QStringLiteral("x")}});
        TF_ProcessarContabilizacaoInconsistencia *w = createWindow();
        const QString pdf = m_dir.filePath(QStringLiteral("cancelado.pdf"));
        m_services->printDialog.setOutputFile(pdf);
        m_services->printDialog.setAccept(false);
        w->B_Imprime->click();
        QCOMPARE(m_services->printDialog.count(), 1);
        QVERIFY(!QFile::exists(pdf));
    }
    // A printer that cannot start: the error reaches the exception hook (the error window)
    // and the list stays open.
    void printErrorReachesTheHook()
    {
        record({{1, QDateTime(QDate(2024, 3, 4), QTime(0, 0)), 1, QStringLiteral("CT-e"), QStringLiteral("1"),
                 QStringLiteral("x")}});
        TF_ProcessarContabilizacaoInconsistencia *w = createWindow();
        w->show();
        m_services->printDialog.setOutputFile(m_dir.filePath(QStringLiteral("nao/existe/relatorio.pdf")));
        QString technical;
        WhenShown box([] { return static_cast<QWidget *>(F_Erro); }, [&](QWidget *) {
            technical = F_Erro->sMensagemTecnica;
            F_Erro->SpeedButton1->click();
        });
        QTest::mouseClick(w->B_Imprime, Qt::LeftButton);
        QCOMPARE(box.runs(), 1);
        QVERIFY(!technical.isEmpty());
        QVERIFY(w->isVisible());
        QCOMPARE(F_ProcessarContabilizacaoInconsistencia, w);
    }
};

NEMRA_TEST_MAIN(TestAccountingWindow)
#include "tst_accounting_window.moc"
