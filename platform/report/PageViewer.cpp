/*
 * Shows the pages of a document in a scrolling, zooming view and drives the report run that
 * produces them. generate() steps the run until the first page is ready, then a timer lets
 * runSlice() go on in short slices between events, while gotoPage(), lastPage() and
 * finishGeneration() block until the pages they need exist. All stepping goes through advance(),
 * which puts the run's document on view at its first page and closes the run in finishRun().
 * m_stepping keeps one step from starting inside another. Painting reuses a pixmap of the current
 * page when it is not too large.
 */
#include "PageViewer.h"

#include "Document.h"
#include "PageRenderer.h"
#include "Report.h"
#include "Units.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QMetaMethod>
#include <QPainter>
#include <QScrollBar>

#include <cmath>

namespace nemra::report {

namespace {

// Holds a flag true for a scope, also when an exception leaves it. It ends with false, not the
// earlier value, so two guards on the same flag must not nest.
struct BusyGuard
{
    bool &flag;
    explicit BusyGuard(bool &f)
        : flag(f)
    {
        flag = true;
    }
    ~BusyGuard() { flag = false; }
};

// The busy cursor while the user waits for pages. The platform has no cursor service of
// its own yet: this is the one place to switch over when it does.
struct WaitCursor
{
    WaitCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QGuiApplication::restoreOverrideCursor(); }
    // Override cursors form a stack, so a copy would pop one more than was pushed.
    WaitCursor(const WaitCursor &) = delete;
    WaitCursor &operator=(const WaitCursor &) = delete;
};

} // namespace

PageViewer::PageViewer(QWidget *parent)
    : QAbstractScrollArea(parent)
{
    setFrameShape(QFrame::NoFrame);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    verticalScrollBar()->setSingleStep(20);
    horizontalScrollBar()->setSingleStep(20);
    // paintEvent() fills the whole viewport itself.
    viewport()->setAutoFillBackground(false);
    setFocusPolicy(Qt::StrongFocus);
    // With an interval of zero the timer fires whenever the event loop has no other events to
    // handle, so the window keeps responding between slices.
    m_sliceTimer.setInterval(0);
    connect(&m_sliceTimer, &QTimer::timeout, this, &PageViewer::runSlice);
}

PageViewer::~PageViewer()
{
    // The run is dropped directly, because stopGeneration() could clear the document and so emit
    // signals from a viewer that is being destroyed.
    m_run.reset();
    if (m_report && m_report->viewer() == this)
        m_report->setViewer(nullptr);
}

void PageViewer::setReport(Report *report)
{
    if (report == m_report)
        return;
    // Must come before the switch, as the run belongs to the old report.
    stopGeneration();
    if (m_report) {
        disconnect(m_report, nullptr, this, nullptr);
        if (m_report->viewer() == this)
            m_report->setViewer(nullptr);
    }
    m_report = report;
    if (m_report) {
        m_report->setViewer(this);
        // A report that goes away takes its layout with it, without a word.
        connect(m_report, &QObject::destroyed, this, &PageViewer::stopGeneration);
    }
}

// Starts a new run and returns once its first page is on view, or the run has ended. Until that
// page exists, a finished document from before stays visible. An exception from the report drops
// the run and goes on to the caller.
void PageViewer::generate()
{
    if (!m_report || m_busy || m_stepping)
        return;
    stopGeneration();
    BusyGuard busy(m_busy);
    setStatus(QStringLiteral("Gerando relatório..."));
    try {
        m_adopted = false;
        m_stopRequested = false;
        m_run = m_report->start();
        advance(1, 0);
    } catch (...) {
        // When the new run had not yet put its document on view, the old one is still shown and is
        // kept.
        const bool adopted = m_adopted;
        m_sliceTimer.stop();
        m_run.reset();
        if (adopted)
            clearDocument();
        showPageStatus();
        throw;
    }
    if (m_run)
        m_sliceTimer.start();
    showPageStatus();
}

// Steps the run until at least `pages` pages are ready (negative: until it ends), then keeps going
// while budgetMs lasts. A budget of 0 stops as soon as the pages are there. The run may be gone on
// return, so callers test m_run again.
void PageViewer::advance(int pages, int budgetMs)
{
    BusyGuard stepping(m_stepping);
    QElapsedTimer clock;
    clock.start();
    while (m_run && !m_stopRequested) {
        const bool more = m_run->step();
        const int ready = m_run->document()->pageCount();
        // The viewer shares the document while the run is still adding to it, so the page count
        // grows without another call here.
        if (!m_adopted && ready > 0) {
            m_adopted = true;
            showDocument(m_run->document());
        }
        if (!more) {
            finishRun();
            return;
        }
        // The page target comes before the budget: a slow page is finished even when the time is
        // used up.
        if ((pages < 0 || ready < pages) && !m_stopRequested)
            continue;
        if (budgetMs <= 0 || clock.elapsed() >= budgetMs)
            break;
    }
    if (m_stopRequested) {
        // Asked for by a handler of the report while it ran: the step is over now.
        m_stopRequested = false;
        m_sliceTimer.stop();
        const bool adopted = m_adopted;
        m_run.reset();
        if (adopted)
            clearDocument();
    }
}

// Does one timed slice of background layout. The timer keeps firing while another call is busy;
// such ticks are skipped, not queued.
void PageViewer::runSlice()
{
    if (!m_run) {
        m_sliceTimer.stop();
        return;
    }
    if (m_stepping || m_busy)
        return;
    try {
        // One page more than now: with 3 pages ready the slice goes on until there are 4, so each
        // slice makes progress, and then uses what is left of m_slice.
        advance(pageCount() + 1, m_slice);
    } catch (...) {
        // An exception must not pass from a slot into Qt's event loop. It is captured here to be
        // handed to the generationFailed listeners, or logged when there are none.
        const std::exception_ptr error = std::current_exception();
        failRun();
        if (isSignalConnected(QMetaMethod::fromSignal(&PageViewer::generationFailed))) {
            Q_EMIT generationFailed(error);
        } else {
            try {
                std::rethrow_exception(error);
            } catch (const std::exception &e) {
                qWarning("report: the layout stopped: %s", e.what());
            } catch (...) {
                qWarning("report: the layout stopped");
            }
        }
        return;
    }
    if (m_run)
        showPageStatus();
}

// Blocks until `pages` pages are ready, or until the end of the run for a negative number. Inside
// a step it returns at once, so callers must expect fewer pages than they asked for. Unlike
// runSlice(), it passes errors on to the caller.
void PageViewer::waitForPages(int pages)
{
    if (!m_run || m_stepping || (pages >= 0 && pageCount() >= pages))
        return;
    WaitCursor cursor;
    try {
        advance(pages, 0);
    } catch (...) {
        failRun();
        throw;
    }
    if (m_run)
        showPageStatus();
}

void PageViewer::finishGeneration()
{
    waitForPages(-1);
}

// Drops the run, and with it the incomplete document if that is on view. During a step the run
// cannot be destroyed under its own call, so only a request is left for advance() to carry out.
void PageViewer::stopGeneration()
{
    if (!m_run)
        return;
    if (m_stepping) {
        m_stopRequested = true; // the step under way ends first
        return;
    }
    m_sliceTimer.stop();
    const bool adopted = m_adopted;
    m_run.reset();
    if (adopted)
        clearDocument();
}

// Called from advance(), so m_stepping is still set when generationFinished goes out: a handler
// that calls generate() then gets no new run.
void PageViewer::finishRun()
{
    m_sliceTimer.stop();
    m_run.reset();
    // The pages now carry the page count: draw the page shown again.
    m_cachePage = -1;
    viewport()->update();
    showPageStatus();
    Q_EMIT generationFinished();
}

void PageViewer::failRun()
{
    m_sliceTimer.stop();
    const bool adopted = m_adopted;
    m_run.reset();
    if (adopted)
        clearDocument();
    setStatus(QString());
}

// The flag is reset first so that this document is not taken for that of a later run.
void PageViewer::clearDocument()
{
    m_adopted = false;
    showDocument(nullptr);
}

// The running generation is stopped first, since its next page or its end would otherwise act on
// the document set here.
void PageViewer::setDocument(std::shared_ptr<const Document> document)
{
    stopGeneration();
    showDocument(std::move(document));
}

// Puts another document, or none, on view, starting at the top of its first page. Page numbers
// count from 1, and 0 means there is nothing to show.
void PageViewer::showDocument(std::shared_ptr<const Document> document)
{
    m_document = std::move(document);
    m_cachePage = -1;
    m_page = 0;
    verticalScrollBar()->setValue(0);
    horizontalScrollBar()->setValue(0);
    if (pageCount() > 0)
        m_page = 1;
    updateScrollBars();
    viewport()->update();
    Q_EMIT pageChanged(m_page);
    showPageStatus();
}

int PageViewer::pageCount() const
{
    return m_document ? m_document->pageCount() : 0;
}

void PageViewer::firstPage()
{
    gotoPage(1);
}

void PageViewer::priorPage()
{
    gotoPage(m_page - 1);
}

void PageViewer::nextPage()
{
    gotoPage(m_page + 1);
}

void PageViewer::lastPage()
{
    // The last page is known only when the layout has ended, so this can block for the rest of the
    // run.
    waitForPages(-1);
    gotoPage(pageCount());
}

// Goes to a page, waiting for it if the run has not reached it yet. Numbers out of range are
// clamped: page 9 of 5 shows page 5, and priorPage() on page 1 stays there. pageChanged is emitted
// even when the page stays the same.
void PageViewer::gotoPage(int absolutePage)
{
    if (absolutePage > pageCount())
        waitForPages(absolutePage);
    const int count = pageCount();
    if (count == 0)
        return;
    const int page = std::clamp(absolutePage, 1, count);
    if (page != m_page) {
        m_page = page;
        verticalScrollBar()->setValue(0);
        viewport()->update();
    }
    Q_EMIT pageChanged(m_page);
    showPageStatus();
}

void PageViewer::setZoomSetting(ZoomSetting setting)
{
    m_zoomSetting = setting;
    updateScrollBars();
    viewport()->update();
}

void PageViewer::setZoomPercentage(int percent)
{
    // A lower limit of 1 keeps the zoom above zero, which PageRenderer divides by.
    m_zoomPercentage = std::clamp(percent, 1, 1000);
    setZoomSetting(ZoomSetting::Percentage);
}

double PageViewer::zoomFactor() const
{
    if (!m_document)
        return m_zoomPercentage / 100.0;
    const double dpmmX = viewport()->logicalDpiX() / kMmPerInch;
    const double dpmmY = viewport()->logicalDpiY() / kMmPerInch;
    const QSizeF mm = m_document->pageSizeMm();
    // The border is taken off both sides, and at least 1 pixel is left so that a tiny window
    // cannot give a zero or negative zoom. A4 is 793.7 pixels wide at 96 dpi, so a viewport of 417
    // with a border of 10 gives 397 / 793.7, about 0.5.
    const double fitWidth = std::max(1.0, double(viewport()->width() - 2 * m_border)) / (mm.width() * dpmmX);
    const double fitHeight = std::max(1.0, double(viewport()->height() - 2 * m_border)) / (mm.height() * dpmmY);
    switch (m_zoomSetting) {
    case ZoomSetting::PageWidth:
        return fitWidth;
    case ZoomSetting::WholePage:
        return std::min(fitWidth, fitHeight);
    case ZoomSetting::Percentage:
        break;
    }
    return m_zoomPercentage / 100.0;
}

double PageViewer::effectiveZoom() const
{
    return zoomFactor() * 100.0;
}

QSize PageViewer::pagePixels() const
{
    if (!m_document)
        return {};
    const double z = zoomFactor();
    const QSizeF mm = m_document->pageSizeMm();
    // A4 at 96 dpi and zoom 1 gives 794 x 1123 pixels.
    return QSize(qRound(mm.width() * viewport()->logicalDpiX() / kMmPerInch * z),
                 qRound(mm.height() * viewport()->logicalDpiY() / kMmPerInch * z));
}

void PageViewer::updateScrollBars()
{
    // A new range can show or hide a scroll bar, which resizes the viewport and comes back here
    // through resizeEvent(); the flag ends that loop.
    if (m_updatingScrollBars)
        return;
    m_updatingScrollBars = true;
    const QSize page = pagePixels();
    const QSize content = m_document ? page + QSize(2 * m_border, 2 * m_border) : QSize();
    const QSize client = viewport()->size();
    // The range is what does not fit: a page of 1123 with borders of 10 is 1143 high, so a
    // viewport of 600 scrolls from 0 to 543.
    verticalScrollBar()->setRange(0, std::max(0, content.height() - client.height()));
    verticalScrollBar()->setPageStep(client.height());
    horizontalScrollBar()->setRange(0, std::max(0, content.width() - client.width()));
    horizontalScrollBar()->setPageStep(client.width());
    m_updatingScrollBars = false;
}

int PageViewer::verticalPosition() const
{
    return verticalScrollBar()->value();
}

void PageViewer::setVerticalPosition(int position)
{
    verticalScrollBar()->setValue(position);
}

int PageViewer::verticalRange() const
{
    // Gives back the full content height, 543 + 600 = 1143 in the case above, or the viewport
    // height when everything fits.
    return verticalScrollBar()->maximum() + clientHeight();
}

int PageViewer::verticalIncrement() const
{
    return verticalScrollBar()->singleStep();
}

void PageViewer::setVerticalIncrement(int step)
{
    verticalScrollBar()->setSingleStep(step);
}

int PageViewer::horizontalPosition() const
{
    return horizontalScrollBar()->value();
}

void PageViewer::setHorizontalPosition(int position)
{
    horizontalScrollBar()->setValue(position);
}

int PageViewer::horizontalRange() const
{
    return horizontalScrollBar()->maximum() + clientWidth();
}

int PageViewer::horizontalIncrement() const
{
    return horizontalScrollBar()->singleStep();
}

void PageViewer::setHorizontalIncrement(int step)
{
    horizontalScrollBar()->setSingleStep(step);
}

int PageViewer::clientHeight() const
{
    return viewport()->height();
}

int PageViewer::clientWidth() const
{
    return viewport()->width();
}

void PageViewer::setPageBorder(int pixels)
{
    m_border = std::max(0, pixels);
    updateScrollBars();
    viewport()->update();
}

void PageViewer::setPageColor(const QColor &color)
{
    m_pageColor = color;
    // The page colour is painted into the cached picture, so that has to be redrawn; the
    // background colour is not part of it.
    m_cachePage = -1;
    viewport()->update();
}

void PageViewer::setBackgroundColor(const QColor &color)
{
    m_background = color;
    viewport()->update();
}

// Prints through a new run of the report, after the one on screen has been completed. Returns
// false without a report or while another call is at work; errors from either run reach the
// caller.
bool PageViewer::print()
{
    if (!m_report || m_busy || m_stepping)
        return false;
    // The printer gets every page of a new run, and the report runs once at a time.
    finishGeneration();
    BusyGuard busy(m_busy);
    // Sets the report back to the screen device on every way out, including an exception from
    // print().
    struct BackToScreen
    {
        Report *report;
        ~BackToScreen()
        {
            if (report)
                report->setDeviceType(Report::DeviceType::Screen);
        }
    } back{m_report};
    m_report->setDeviceType(Report::DeviceType::Printer);
    return m_report->print();
}

void PageViewer::setStatus(const QString &status)
{
    // Slices report the status again and again; listeners hear only of real changes.
    if (status == m_status)
        return;
    m_status = status;
    Q_EMIT statusChanged(m_status);
}

void PageViewer::showPageStatus()
{
    if (m_page < 1)
        setStatus(m_run ? QStringLiteral("Gerando relatório...") : QString());
    else if (m_run)
        setStatus(QStringLiteral("Página %1 de ? (gerando: %2 páginas prontas)").arg(m_page).arg(pageCount()));
    else
        setStatus(QStringLiteral("Página %1 de %2").arg(m_page).arg(pageCount()));
}

void PageViewer::paintEvent(QPaintEvent *)
{
    QPainter painter(viewport());
    painter.fillRect(viewport()->rect(), m_background);
    if (!m_document || m_page < 1)
        return;
    const QSize page = pagePixels();
    const double zoom = zoomFactor();
    const int contentWidth = page.width() + 2 * m_border;
    // A page narrower than the viewport is centred: 794 pixels in 1000 start at 103. A wider one
    // starts at the border and moves with the scroll bar.
    const int x = contentWidth < viewport()->width() ? (viewport()->width() - page.width()) / 2
                                                     : m_border - horizontalScrollBar()->value();
    const int y = m_border - verticalScrollBar()->value();
    painter.fillRect(QRect(x + 3, y + 3, page.width(), page.height()), QColor(0, 0, 0, 90));
    // The page is kept as a picture while it is of a reasonable size; beyond that (high
    // zoom) only the visible part is drawn, each time.
    constexpr qint64 kMaxCachedPixels = 16 * 1024 * 1024;
    // Widened to 64 bits before multiplying, as a page at high zoom can exceed the range of int.
    if (qint64(page.width()) * page.height() <= kMaxCachedPixels) {
        // The picture holds for one page, zoom and pixel size; code that changes the look of a
        // page in any other way must set m_cachePage to -1.
        if (m_cachePage != m_page || !qFuzzyCompare(m_cacheZoom, zoom) || m_cache.size() != page) {
            m_cache = QPixmap(page);
            m_cache.fill(m_pageColor);
            QPainter p(&m_cache);
            // PageRenderer measures by the resolution of the device it draws on. This ratio makes
            // up for a pixmap whose resolution differs from the viewport's, so the drawing fills
            // the size worked out by pagePixels().
            PageRenderer::render(p, *m_document, m_page - 1,
                                 zoom * viewport()->logicalDpiX() / double(m_cache.logicalDpiX()));
            m_cachePage = m_page;
            m_cacheZoom = zoom;
        }
        painter.drawPixmap(x, y, m_cache);
    } else {
        // Releases the picture's memory and makes a return to a lower zoom draw it anew.
        m_cache = QPixmap();
        m_cachePage = -1;
        const QRect pageRect(x, y, page.width(), page.height());
        painter.fillRect(pageRect & viewport()->rect(), m_pageColor);
        painter.save();
        painter.setClipRect(pageRect & viewport()->rect());
        painter.translate(x, y);
        PageRenderer::render(painter, *m_document, m_page - 1, zoom);
        painter.restore();
    }
    painter.setPen(QColor(64, 64, 64));
    // The frame lies one pixel outside the page, so it covers none of its content.
    painter.drawRect(QRect(x - 1, y - 1, page.width() + 1, page.height() + 1));
    // The painter is closed before the signal, so that handlers do not run while it is still
    // active on the viewport.
    painter.end();
    Q_EMIT pagePainted(m_page);
}

void PageViewer::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    // The fitted zooms depend on the viewport size, so the page size and both ranges are worked
    // out again.
    updateScrollBars();
}

void PageViewer::scrollContentsBy(int, int)
{
    // Nothing is moved on screen: paintEvent() reads the scroll bars and draws the page at its new
    // place.
    viewport()->update();
}

} // namespace nemra::report
