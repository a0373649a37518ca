#pragma once
#include <QAbstractScrollArea>
#include <QColor>
#include <QPixmap>
#include <QPointer>

#include <memory>

namespace nemra::report {

class Document;
class Report;

// Shows the pages of a report one at a time: zoom, page navigation, scrolling, printing.
// The viewer is the report's screen device: setReport() attaches it, generate() (or the
// report's print() with the Screen device) runs the report into it.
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
    // Runs the attached report and shows its first page.
    void generate();
    // Shows pages made elsewhere.
    void setDocument(std::shared_ptr<const Document> document);
    std::shared_ptr<const Document> document() const { return m_document; }
    // True while the viewer generates or prints.
    bool isBusy() const { return m_busy; }

    int pageCount() const;
    // The page shown, 1-based; 0 when there is nothing to show.
    int absolutePageNo() const { return m_page; }
    void firstPage();
    void priorPage();
    void nextPage();
    void lastPage();
    // Pages outside the document go to the first or the last page. pageChanged follows
    // every navigation request, with the page actually shown.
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

    // Prints the report shown: runs it again on the printer device (with its print dialog)
    // and returns the report to the screen device. Does nothing while the viewer is busy.
    // False when nothing was printed.
    bool print();

Q_SIGNALS:
    void pageChanged(int absolutePage);
    void statusChanged(const QString &status);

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

    QPointer<Report> m_report;
    std::shared_ptr<const Document> m_document;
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
