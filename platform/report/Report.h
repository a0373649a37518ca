#pragma once
#include "DataSource.h"
#include "PageSetup.h"
#include "PrinterDevice.h"

#include <QDateTime>
#include <QList>
#include <QLocale>
#include <QObject>
#include <QPointer>

#include <memory>

namespace nemra::report {

class Band;
class Document;
class Group;
class PageViewer;
class Paginator;
class Report;

// A run of a report laid out a page at a time, so that the first pages can be shown while
// the rest are still being laid out (Report::start()). Each step() reads rows and runs the
// bands' before-print handlers: the user-interface thread only, like everything else here.
// Destroying a run that has not finished stops it: no more rows are read, the source is
// closed when the report asks for that, and afterPrint is not emitted.
class ReportRun
{
public:
    ~ReportRun();
    ReportRun(const ReportRun &) = delete;
    ReportRun &operator=(const ReportRun &) = delete;

    // Grows with each step; complete once the run has finished.
    std::shared_ptr<const Document> document() const { return m_document; }
    bool isFinished() const { return m_finished; }
    // Lays out until one more page is finished; false once the report is complete, when
    // it is also the report's lastDocument() and afterPrint has been emitted. Errors
    // (a handler's, the data source's) leave as exceptions and end the run: later calls throw.
    bool step();

private:
    friend class Report;
    explicit ReportRun(Report &report);

    QPointer<Report> m_report;
    std::unique_ptr<Paginator> m_paginator;
    std::shared_ptr<const Document> m_document;
    bool m_active = false; // holds the report's "generating" state
    bool m_finished = false;
    bool m_failed = false;
};

// A banded report: page set-up, the page header, detail, page footer and summary bands,
// nested groups, a data source, and the device it runs on.
//
// generate() runs the report: emits beforePrint (so the owner can fill texts and
// pictures), reads the data source once and returns the pages. start() does the same a
// page at a time (see ReportRun). print() runs it on the
// current device: Screen shows it in the page viewer attached to the report; Printer
// shows the print dialog (page range, print to file) and prints; PdfFile writes the
// output file. Errors, including those thrown by before-print handlers, leave print()
// and generate() as exceptions.
class Report : public QObject
{
    Q_OBJECT
public:
    enum class DeviceType { Screen, Printer, PdfFile };

    explicit Report(QObject *parent = nullptr);
    ~Report() override;

    PageSetup &pageSetup() { return m_pageSetup; }
    const PageSetup &pageSetup() const { return m_pageSetup; }

    Band *pageHeader() const { return m_pageHeader; }
    Band *detail() const { return m_detail; }
    Band *pageFooter() const { return m_pageFooter; }
    Band *summary() const { return m_summary; }

    // Adds a group inside the groups added before.
    Group *addGroup(const QString &breakField, const QString &name = {});
    QList<Group *> groups() const { return m_groups; }

    // Not owned.
    DataSource *dataSource() const { return m_dataSource; }
    void setDataSource(DataSource *source) { m_dataSource = source; }

    DeviceType deviceType() const { return m_deviceType; }
    void setDeviceType(DeviceType type) { m_deviceType = type; }
    // "Screen", "Printer" or "PDFFile" (case-insensitive); throws ReportError otherwise.
    void setDeviceType(const QString &name);
    static QString deviceTypeName(DeviceType type);

    // File output: allowed from the print dialog; default type "PDF"; the default file name
    // may start with the ($MyDocuments) folder macro.
    bool allowPrintToFile() const { return m_allowPrintToFile; }
    void setAllowPrintToFile(bool on) { m_allowPrintToFile = on; }
    QString defaultFileDeviceType() const { return m_defaultFileDeviceType; }
    void setDefaultFileDeviceType(const QString &type) { m_defaultFileDeviceType = type; }
    QString textFileName() const { return m_textFileName; }
    void setTextFileName(const QString &name) { m_textFileName = name; }
    // textFileName with the macro expanded and backslashes made into slashes.
    QString outputFileName() const { return expandFileName(m_textFileName); }
    static QString expandFileName(const QString &name);

    bool showPrintDialog() const { return m_showPrintDialog; }
    void setShowPrintDialog(bool on) { m_showPrintDialog = on; }
    // The dialog of this report; when none is set, the process-wide default is used, and
    // when that is not set either, QPrintDialog.
    void setPrintDialogHook(PrintDialogHook hook) { m_printDialogHook = std::move(hook); }
    static void setDefaultPrintDialogHook(PrintDialogHook hook);

    // Outline entries (a document keeps them; see Document::outline()).
    bool outlineEnabled() const { return m_outlineEnabled; }
    void setOutlineEnabled(bool on) { m_outlineEnabled = on; }

    // The regional settings its fields format with (decimal point, thousands separator,
    // month and day names). Unset, a run takes the process default locale as it starts;
    // a layout whose figures must read the same on every machine sets its own.
    QLocale locale() const { return m_hasLocale ? m_locale : QLocale(); }
    void setLocale(const QLocale &locale)
    {
        m_locale = locale;
        m_hasLocale = true;
    }
    void unsetLocale() { m_hasLocale = false; }

    // The moment printed as the date and time of printing; invalid (the default) means the
    // time each run starts.
    QDateTime printDateTime() const { return m_printDateTime; }
    void setPrintDateTime(const QDateTime &dt) { m_printDateTime = dt; }

    std::shared_ptr<const Document> generate();
    // Emits beforePrint and opens the data source; the run's steps lay the pages out.
    // Throws when the report is already running.
    std::unique_ptr<ReportRun> start();
    std::shared_ptr<const Document> lastDocument() const { return m_lastDocument; }
    // Runs the report on the current device; false when the print dialog was cancelled.
    bool print();
    // Runs the report into a PDF file, whatever the device.
    void printToPdf(const QString &fileName);

    // The viewer that is the report's screen device (PageViewer::setReport sets it).
    PageViewer *viewer() const;
    void setViewer(PageViewer *viewer);

    // True from start() (or generate()) until the run finishes or is destroyed.
    bool isGenerating() const { return m_generating; }

Q_SIGNALS:
    void beforePrint();
    void afterPrint();

private:
    friend class ReportRun;
    bool printOnPrinter();

    PageSetup m_pageSetup;
    Band *m_pageHeader;
    Band *m_detail;
    Band *m_pageFooter;
    Band *m_summary;
    QList<Group *> m_groups;
    QPointer<DataSource> m_dataSource;
    DeviceType m_deviceType = DeviceType::Screen;
    bool m_allowPrintToFile = false;
    QString m_defaultFileDeviceType = QStringLiteral("PDF");
    QString m_textFileName = QStringLiteral("($MyDocuments)\\Report.pdf");
    bool m_showPrintDialog = true;
    PrintDialogHook m_printDialogHook;
    bool m_outlineEnabled = true;
    QDateTime m_printDateTime;
    QLocale m_locale;
    bool m_hasLocale = false;
    std::shared_ptr<const Document> m_lastDocument;
    QPointer<QObject> m_viewer;
    bool m_generating = false;
};

} // namespace nemra::report
