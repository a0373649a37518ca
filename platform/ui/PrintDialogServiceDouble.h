#pragma once
#include "ui/PrintDialogService.h"

#include <QList>
#include <QString>

namespace nemra::ui {

// Test double of PrintDialogService: records what was asked and answers with a fixed
// choice, which it writes into the printer as the real dialog would.
class PrintDialogServiceDouble : public PrintDialogService
{
public:
    struct Call
    {
        PrintDialogOptions options;
        QPrinter *printer;
        QWidget *parent;
    };

    void setAccept(bool accept) { m_accept = accept; }
    // On acceptance: print pages from..to (0, 0 = all pages).
    void setPageRange(int from, int to)
    {
        m_from = from;
        m_to = to;
    }
    // On acceptance: print into this PDF file (empty = to the printer).
    void setOutputFile(const QString &path) { m_outputFile = path; }
    // On acceptance: the printer chosen in the list (empty = leave the printer as given).
    // An output file, when set, still wins, as "print to file" does in the real dialog.
    void setPrinterName(const QString &name) { m_printerName = name; }

    const QList<Call> &calls() const { return m_calls; }
    int count() const { return int(m_calls.size()); }

    bool execute(QPrinter &printer, const PrintDialogOptions &options,
                 QWidget *parent = nullptr) override;

private:
    QList<Call> m_calls;
    bool m_accept = true;
    int m_from = 0;
    int m_to = 0;
    QString m_outputFile;
    QString m_printerName;
};

} // namespace nemra::ui
