#pragma once
#include <QPageLayout>
#include <QPageSize>
#include <QString>

namespace nemra::report {

// Paper, orientation and margins of a report, in millimetres. Paper is chosen by the
// platform's paper size code (1 Letter, "Carta"; 5 Legal; 8 A3; 9 A4; 11 A5) or given as a
// custom size; pageWidth()/pageHeight() are those of the page as it is printed, turned
// for landscape. The document name is the print job's name.
class PageSetup
{
public:
    enum class Orientation { Portrait, Landscape };

    PageSetup();

    int paperSizeCode() const { return m_paperCode; }
    // Throws ReportError for a code it does not know.
    void setPaperSizeCode(int code);
    QString paperName() const { return m_paperName; }
    void setPaperName(const QString &name) { m_paperName = name; }
    // A paper of its own size (portrait measures); the code becomes 256 (user defined).
    void setCustomPaperSize(double widthMm, double heightMm);

    Orientation orientation() const { return m_orientation; }
    void setOrientation(Orientation o) { m_orientation = o; }

    double paperWidth() const { return m_paperWidth; }   // portrait
    double paperHeight() const { return m_paperHeight; } // portrait
    double pageWidth() const;
    double pageHeight() const;

    double marginLeft() const { return m_left; }
    double marginRight() const { return m_right; }
    double marginTop() const { return m_top; }
    double marginBottom() const { return m_bottom; }
    void setMargins(double left, double right, double top, double bottom);
    double printableWidth() const { return pageWidth() - m_left - m_right; }
    double printableHeight() const { return pageHeight() - m_top - m_bottom; }

    QString documentName() const { return m_documentName; }
    void setDocumentName(const QString &name) { m_documentName = name; }
    QString printerName() const { return m_printerName; }
    void setPrinterName(const QString &name) { m_printerName = name; }

    QPageSize pageSize() const;
    // The whole sheet as the device sees it, without margins (the report places everything).
    QPageLayout pageLayout() const;

private:
    int m_paperCode = 9;
    QString m_paperName;
    double m_paperWidth = 210;
    double m_paperHeight = 297;
    Orientation m_orientation = Orientation::Portrait;
    double m_left = 6.35, m_right = 6.35, m_top = 6.35, m_bottom = 6.35;
    QString m_documentName = QStringLiteral("Report");
    QString m_printerName = QStringLiteral("Default");
};

} // namespace nemra::report
