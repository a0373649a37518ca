/*
 * Holds the report's settings and drives a run from beforePrint to a finished document, which then
 * goes to a device. start marks the report as busy and opens the paginator; each step of the run
 * passes control to it, and the last step publishes the document and emits afterPrint. generate is
 * the same path looped to its end. The PDF and printer outputs generate the whole document first,
 * while the screen leaves the run to the viewer.
 */
#include "Report.h"

#include "Band.h"
#include "DataSource.h"
#include "Document.h"
#include "Group.h"
#include "PageViewer.h"
#include "Paginator.h"
#include "PdfDevice.h"
#include "ReportError.h"

#include <QPrinter>
#include <QStandardPaths>

namespace nemra::report {

namespace {

// Built on first use and shared by the whole process; empty until a default hook is set.
PrintDialogHook &defaultHook()
{
    static PrintDialogHook hook;
    return hook;
}

} // namespace

Report::Report(QObject *parent)
    : QObject(parent)
    , m_pageHeader(new Band(Band::Type::PageHeader, this))
    , m_detail(new Band(Band::Type::Detail, this))
    , m_pageFooter(new Band(Band::Type::PageFooter, this))
    , m_summary(new Band(Band::Type::Summary, this))
{
}

Report::~Report() = default;

Group *Report::addGroup(const QString &breakField, const QString &name)
{
    auto *g = new Group(this, breakField);
    g->setObjectName(name);
    m_groups.append(g);
    return g;
}

void Report::setDeviceType(const QString &name)
{
    // Matches against deviceTypeName, so both directions use the same spellings. An unknown name
    // throws and leaves the current device unchanged.
    for (DeviceType t : {DeviceType::Screen, DeviceType::Printer, DeviceType::PdfFile}) {
        if (deviceTypeName(t).compare(name, Qt::CaseInsensitive) == 0) {
            m_deviceType = t;
            return;
        }
    }
    throw ReportError(QStringLiteral("unknown output device %1").arg(name));
}

QString Report::deviceTypeName(DeviceType type)
{
    switch (type) {
    case DeviceType::Screen:
        return QStringLiteral("Screen");
    case DeviceType::Printer:
        return QStringLiteral("Printer");
    case DeviceType::PdfFile:
        return QStringLiteral("PDFFile");
    }
    return {};
}

QString Report::expandFileName(const QString &name)
{
    QString out = name;
    const QString macro = QStringLiteral("($MyDocuments)");
    // The macro counts only at the start of the name. The separator comes from the name itself:
    // "($MyDocuments)\Report.pdf" becomes the documents folder followed by "/Report.pdf".
    if (out.startsWith(macro, Qt::CaseInsensitive)) {
        QString docs = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        if (docs.isEmpty())
            docs = QStandardPaths::writableLocation(QStandardPaths::HomeLocation);
        out = docs + out.mid(macro.size());
    }
    out.replace(u'\\', u'/');
    return out;
}

void Report::setDefaultPrintDialogHook(PrintDialogHook hook)
{
    defaultHook() = std::move(hook);
}

PageViewer *Report::viewer() const
{
    return qobject_cast<PageViewer *>(m_viewer.data());
}

void Report::setViewer(PageViewer *viewer)
{
    m_viewer = viewer;
}

std::unique_ptr<ReportRun> Report::start()
{
    if (m_generating)
        throw ReportError(QStringLiteral("the report is already running"));
    // Uses new because the constructor is private and open only to Report, so make_unique cannot
    // call it.
    std::unique_ptr<ReportRun> run(new ReportRun(*this));
    // Set before the signal, so a handler that starts the report again gets the exception above.
    // If a handler or begin throws, the run is destroyed on the way out and its destructor clears
    // the flag.
    m_generating = true;
    run->m_active = true;
    Q_EMIT beforePrint();
    run->m_paginator->begin();
    run->m_document = run->m_paginator->document();
    return run;
}

std::shared_ptr<const Document> Report::generate()
{
    const std::unique_ptr<ReportRun> run = start();
    while (run->step()) {
    }
    return run->document();
}

ReportRun::ReportRun(Report &report)
    : m_report(&report)
    , m_paginator(std::make_unique<Paginator>(report))
{
}

ReportRun::~ReportRun()
{
    m_paginator.reset(); // closes the source of a run stopped half-way
    // m_active is false once a run has finished, so destroying an old run does not clear the flag
    // of a newer one.
    if (m_active && m_report)
        m_report->m_generating = false;
}

bool ReportRun::step()
{
    if (m_finished)
        return false;
    if (m_failed)
        throw ReportError(QStringLiteral("the report's run has failed"));
    if (!m_report)
        throw ReportError(QStringLiteral("the report was destroyed while it ran"));
    try {
        if (m_paginator->step())
            return true;
    } catch (...) {
        m_failed = true;
        throw;
    }
    // The run's state is settled before afterPrint is emitted, so a handler can read lastDocument
    // or start the report again.
    m_finished = true;
    m_paginator.reset();
    m_active = false;
    Report *report = m_report;
    report->m_generating = false;
    report->m_lastDocument = m_document;
    Q_EMIT report->afterPrint();
    return false;
}

bool Report::print()
{
    switch (m_deviceType) {
    case DeviceType::Screen: {
        PageViewer *v = viewer();
        if (!v)
            throw ReportError(QStringLiteral("no page viewer to show the report on the screen"));
        v->generate();
        return true;
    }
    case DeviceType::Printer:
        return printOnPrinter();
    case DeviceType::PdfFile:
        printToPdf(outputFileName());
        return true;
    }
    return false;
}

void Report::printToPdf(const QString &fileName)
{
    const std::shared_ptr<const Document> doc = generate();
    PdfDevice::write(*doc, fileName);
}

bool Report::printOnPrinter()
{
    const std::shared_ptr<const Document> doc = generate();
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(m_pageSetup.documentName());
    printer.setFullPage(true);
    printer.setPageLayout(m_pageSetup.pageLayout());
    // An empty name or "Default" leaves QPrinter on the printer it chose itself.
    if (!m_pageSetup.printerName().isEmpty()
        && m_pageSetup.printerName().compare(QStringLiteral("Default"), Qt::CaseInsensitive) != 0)
        printer.setPrinterName(m_pageSetup.printerName());

    PrintDialogOptions options;
    options.minPage = 1;
    // Keeps the dialog's range valid, 1 to 1, when the document has no pages.
    options.maxPage = std::max(1, doc->pageCount());
    options.allowPrintToFile = m_allowPrintToFile;
    options.fileName = outputFileName();
    options.jobName = m_pageSetup.documentName();
    if (m_showPrintDialog) {
        const PrintDialogHook &hook = m_printDialogHook ? m_printDialogHook : defaultHook();
        const bool accepted = hook ? hook(printer, options) : PrinterDevice::showDefaultDialog(printer, options);
        if (!accepted)
            return false;
    }
    if (options.printToFile) {
        // Checked again after the dialog, because a hook can set printToFile whatever
        // allowPrintToFile said.
        if (!m_allowPrintToFile)
            throw ReportError(QStringLiteral("printing to a file is not allowed for this report"));
        // The format is set explicitly, so a file name without a .pdf suffix gives a PDF as well.
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(options.fileName);
    }
    PrinterDevice::print(*doc, printer, options.fromPage, options.toPage);
    return true;
}

} // namespace nemra::report
