#pragma once
#include <QAbstractScrollArea>
#include <QColor>
#include <QPixmap>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <exception>
#include <memory>

namespace nemra::report {

class Document;
class Report;
class ReportRun;

// Shows the pages of a report one at a time: zoom, page navigation, scrolling, printing.
// The viewer is the report's screen device: setReport() attaches it, generate() (or the
// report's print() with the Screen device) runs the report into it.
//
// A long report shows at once: generate() returns as soon as the first page is laid out,
// and the other pages are laid out behind it, in slices of layoutSlice() milliseconds run
// from the event loop (the report's handlers and its data source belong to this thread).
// Until the last page is laid out, pageCount() is the number of pages ready, the page
// count printed on the pages reads "?" and the status says how far the layout has gone;
// then the page shown is drawn again with the count. Going to a page not laid out yet
// (the last page, a typed number, the next page) waits for it with a busy cursor; so does
// printing, which runs the report again once the screen's layout is over.
//
// Scrolling follows the page shown: the range of a scroll bar is the extent of the page
// with the free border around it (never less than the client area), the position runs
// from 0 to range minus the client height (width), and the increment is the small step.
class PageViewer : public QAbstractScrollArea
{
    Q_OBJECT
public:
    enum class ZoomSetting { PageWidth, WholePage, Percentage };

    explicit PageViewer(QWidget *parent = nullptr);
    ~PageViewer() override;

    Report *report() const { return m_report; }
    void setReport(Report *report);
    // Runs the attached report and shows its first page; the rest follows (see above).
    // An error before the first page is shown leaves as an exception (the pages shown
    // before stay); a later one stops the layout, clears the pages and is reported by
    // generationFailed, or by the navigation or print call that was waiting.
    void generate();
    // True while pages are still being laid out behind the page shown.
    bool isGenerating() const { return m_run != nullptr; }
    // Lays out the pages that remain now, with a busy cursor.
    void finishGeneration();
    // Stops a layout still running: no more rows are read nor handlers run, and the pages
    // of the unfinished run are dropped.
    void stopGeneration();
    // Milliseconds of layout per trip through the event loop; 0 lays out one page per trip.
    int layoutSlice() const { return m_slice; }
    void setLayoutSlice(int milliseconds) { m_slice = std::max(0, milliseconds); }
    // Shows pages made elsewhere.
    void setDocument(std::shared_ptr<const Document> document);
    std::shared_ptr<const Document> document() const { return m_document; }
    // True while generate() or print() runs (not while pages are laid out behind the page
    // shown: see isGenerating).
    bool isBusy() const { return m_busy; }

    // The pages ready to be shown: all of them once the layout is over.
    int pageCount() const;
    // The page shown, 1-based; 0 when there is nothing to show.
    int absolutePageNo() const { return m_page; }
    void firstPage();
    void priorPage();
    void nextPage();
    void lastPage();
    // Pages outside the document go to the first or the last page; a page not laid out
    // yet is waited for. pageChanged follows every navigation request, with the page
    // actually shown.
    void gotoPage(int absolutePage);

    ZoomSetting zoomSetting() const { return m_zoomSetting; }
    void setZoomSetting(ZoomSetting setting);
    int zoomPercentage() const { return m_zoomPercentage; }
    // 1 to 1000; sets the zoom setting to Percentage as well.
    void setZoomPercentage(int percent);
    // The zoom actually shown, in percent of the actual size.
    double effectiveZoom() const;

    int verticalPosition() const;
    void setVerticalPosition(int position);
    int verticalRange() const;
    int verticalIncrement() const;
    void setVerticalIncrement(int step);
    int horizontalPosition() const;
    void setHorizontalPosition(int position);
    int horizontalRange() const;
    int horizontalIncrement() const;
    void setHorizontalIncrement(int step);
    int clientHeight() const;
    int clientWidth() const;

    // Free space around the page, in pixels.
    int pageBorder() const { return m_border; }
    void setPageBorder(int pixels);
    QColor pageColor() const { return m_pageColor; }
    void setPageColor(const QColor &color);
    QColor backgroundColor() const { return m_background; }
    void setBackgroundColor(const QColor &color);

    QString status() const { return m_status; }

    // Prints the report shown: waits for the screen's layout to end, runs the report again
    // on the printer device (with its print dialog) and returns the report to the screen
    // device. Does nothing while the viewer is busy. False when nothing was printed.
    bool print();

Q_SIGNALS:
    void pageChanged(int absolutePage);
    void statusChanged(const QString &status);
    // The last page has been laid out: the page count is known.
    void generationFinished();
    // The layout running behind the page shown has failed; the pages are cleared.
    void generationFailed(std::exception_ptr error);
    // A page has just been drawn on the screen.
    void pagePainted(int absolutePage);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    double zoomFactor() const; // device-size multiplier
    QSize pagePixels() const;
    void updateScrollBars();
    void setStatus(const QString &status);
    void showPageStatus();
    void showDocument(std::shared_ptr<const Document> document);
    void clearDocument();
    // Steps the run until `pages` pages are ready (-1: to the end), then for `budgetMs`
    // more milliseconds.
    void advance(int pages, int budgetMs);
    void waitForPages(int pages);
    void runSlice();
    void finishRun();
    void failRun();

    QPointer<Report> m_report;
    std::shared_ptr<const Document> m_document;
    std::unique_ptr<ReportRun> m_run;
    bool m_adopted = false;  // the run's document is the one shown
    bool m_stepping = false; // inside a step: handlers of the report are running
    bool m_stopRequested = false;
    int m_slice = 20;
    QTimer m_sliceTimer;
    int m_page = 0;
    ZoomSetting m_zoomSetting = ZoomSetting::PageWidth;
    int m_zoomPercentage = 100;
    int m_border = 30;
    QColor m_pageColor = Qt::white;
    QColor m_background = QColor(128, 128, 128);
    QString m_status;
    bool m_busy = false;
    bool m_updatingScrollBars = false;
    QPixmap m_cache;
    int m_cachePage = -1;
    double m_cacheZoom = 0;
};

} // namespace nemra::report
