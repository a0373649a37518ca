#include "PageViewer.h"

#include <QPainter>
#include <QScrollBar>

#include <cmath>

#include "Document.h"
#include "PageRenderer.h"
#include "Report.h"
#include "Units.h"

namespace nemra::report {

namespace {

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

} // namespace

PageViewer::PageViewer(QWidget *parent)
    : QAbstractScrollArea(parent)
{
    setFrameShape(QFrame::NoFrame);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    verticalScrollBar()->setSingleStep(20);
    horizontalScrollBar()->setSingleStep(20);
    viewport()->setAutoFillBackground(false);
    setFocusPolicy(Qt::StrongFocus);
}

PageViewer::~PageViewer()
{
    if (m_report && m_report->viewer() == this)
        m_report->setViewer(nullptr);
}

void PageViewer::setReport(Report *report)
{
    if (m_report && m_report->viewer() == this)
        m_report->setViewer(nullptr);
    m_report = report;
    if (m_report)
        m_report->setViewer(this);
}

void PageViewer::generate()
{
    if (!m_report || m_busy)
        return;
    BusyGuard busy(m_busy);
    setStatus(QStringLiteral("Gerando relatório..."));
    std::shared_ptr<const Document> doc;
    try {
        doc = m_report->generate();
    } catch (...) {
        setStatus(QString());
        throw;
    }
    setDocument(doc);
}

void PageViewer::setDocument(std::shared_ptr<const Document> document)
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
    gotoPage(pageCount());
}

void PageViewer::gotoPage(int absolutePage)
{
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
    return QSize(qRound(mm.width() * viewport()->logicalDpiX() / kMmPerInch * z),
                 qRound(mm.height() * viewport()->logicalDpiY() / kMmPerInch * z));
}

void PageViewer::updateScrollBars()
{
    if (m_updatingScrollBars)
        return;
    m_updatingScrollBars = true;
    const QSize page = pagePixels();
    const QSize content = m_document ? page + QSize(2 * m_border, 2 * m_border) : QSize();
    const QSize client = viewport()->size();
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
    m_cachePage = -1;
    viewport()->update();
}

void PageViewer::setBackgroundColor(const QColor &color)
{
    m_background = color;
    viewport()->update();
}

bool PageViewer::print()
{
    if (!m_report || m_busy)
        return false;
    BusyGuard busy(m_busy);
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
    if (status == m_status)
        return;
    m_status = status;
    Q_EMIT statusChanged(m_status);
}

void PageViewer::showPageStatus()
{
    if (m_page > 0)
        setStatus(QStringLiteral("Página %1 de %2").arg(m_page).arg(pageCount()));
    else
        setStatus(QString());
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
    const int x = contentWidth < viewport()->width() ? (viewport()->width() - page.width()) / 2
                                                     : m_border - horizontalScrollBar()->value();
    const int y = m_border - verticalScrollBar()->value();
    painter.fillRect(QRect(x + 3, y + 3, page.width(), page.height()), QColor(0, 0, 0, 90));
    // The page is kept as a picture while it is of a reasonable size; beyond that (high
    // zoom) only the visible part is drawn, each time.
    constexpr qint64 kMaxCachedPixels = 16 * 1024 * 1024;
    if (qint64(page.width()) * page.height() <= kMaxCachedPixels) {
        if (m_cachePage != m_page || !qFuzzyCompare(m_cacheZoom, zoom) || m_cache.size() != page) {
            m_cache = QPixmap(page);
            m_cache.fill(m_pageColor);
            QPainter p(&m_cache);
            PageRenderer::render(p, *m_document, m_page - 1,
                                 zoom * viewport()->logicalDpiX() / double(m_cache.logicalDpiX()));
            m_cachePage = m_page;
            m_cacheZoom = zoom;
        }
        painter.drawPixmap(x, y, m_cache);
    } else {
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
    painter.drawRect(QRect(x - 1, y - 1, page.width() + 1, page.height() + 1));
}

void PageViewer::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    updateScrollBars();
}

void PageViewer::scrollContentsBy(int, int)
{
    viewport()->update();
}

} // namespace nemra::report
