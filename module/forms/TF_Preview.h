#pragma once
// The report preview window: a report page by page in the platform's page viewer, with a
// page field, first/previous/next/last page, zoom, printing and a status line.
//
// The report is generated only when the page field first receives the focus in a showing
// (it is the first control, so that happens as the window opens); a failed generation is
// tried again at the next focus. The viewer shows the first page at once and lays out the
// others behind it; Executed turns true when the last page is laid out. Every handler runs
// through the ui dispatch, so an error reaches the exception hook and the window stays
// open; so does an error of the layout running behind the page shown. Hiding the window
// stops a layout still running.
//
// Callers use runPreview(): it creates the window owned by the caller, keeps it in
// F_Preview while it runs, and releases it afterwards, also when Execute fails.
#include "ui/Form.h"

class QComboBox;
class QFrame;
class QLabel;
class TNumEdit;

namespace nemra::report {
class PageViewer;
class Report;
}
namespace nemra::widgets {
class MenuItem;
class PopupMenu;
class SpeedButton;
}

class TF_Preview : public nemra::ui::Form
{
    Q_OBJECT
public:
    explicit TF_Preview(QWidget *parent = nullptr);
    ~TF_Preview() override;

    QFrame *ToolBar1 = nullptr;
    nemra::widgets::SpeedButton *B_Sair = nullptr;
    nemra::widgets::SpeedButton *B_Imprime = nullptr;
    QWidget *ToolButton7 = nullptr;
    QFrame *Panel4 = nullptr;
    QFrame *Panel2 = nullptr;
    QLabel *Label1 = nullptr;
    nemra::widgets::SpeedButton *SpeedButton3 = nullptr;
    nemra::widgets::SpeedButton *SpeedButton4 = nullptr;
    TNumEdit *NumEdit1 = nullptr;
    nemra::widgets::SpeedButton *SpeedButton5 = nullptr;
    nemra::widgets::SpeedButton *SpeedButton6 = nullptr;
    QFrame *Panel3 = nullptr;
    QLabel *Label2 = nullptr;
    QComboBox *AdrockComboBox1 = nullptr;
    nemra::report::PageViewer *ppViewer1 = nullptr;
    QFrame *Panel1 = nullptr;
    QLabel *L_Status = nullptr;
    nemra::widgets::PopupMenu *PopupMenu1 = nullptr;
    nemra::widgets::MenuItem *Imprime1 = nullptr;
    QAction *N1 = nullptr;
    nemra::widgets::MenuItem *Irparapgina1 = nullptr;
    nemra::widgets::MenuItem *Zoom1 = nullptr;
    QAction *N2 = nullptr;
    nemra::widgets::MenuItem *Sair1 = nullptr;

    // True once the report has been generated into the viewer during this showing (its
    // last page laid out).
    bool Executed = false;

    // Attaches `Report` to the viewer and shows the window modally, maximised; returns when
    // it closes. The caller has set the report's device to Screen.
    // Throws std::invalid_argument without a report.
    void Execute(nemra::report::Report *Report);
    // Execute's first step: the report goes into the viewer, and its print dialog is
    // answered through the ui print-dialog service with this window as parent.
    void AttachReport(nemra::report::Report *Report);

    void FormShow(QObject *Sender);
    void NumEdit1Enter(QObject *Sender);
    // Goes to the page typed; a value that is not a whole number within 32 bits is an error.
    void NumEdit1Exit(QObject *Sender);
    void NumEdit1KeyDown(QObject *Sender, int &Key, Qt::KeyboardModifiers Shift);
    void ppViewer1PageChange(QObject *Sender);
    void ppViewer1StatusChange(QObject *Sender);
    void AdrockComboBox1Change(QObject *Sender);
    void SpeedButton3Click(QObject *Sender);
    void SpeedButton4Click(QObject *Sender);
    void SpeedButton5Click(QObject *Sender);
    void SpeedButton6Click(QObject *Sender);
    void B_ImprimeClick(QObject *Sender);
    void B_SairClick(QObject *Sender);
    void Imprime1Click(QObject *Sender);
    void Sair1Click(QObject *Sender);
    void Irparapgina1Click(QObject *Sender);
    void Zoom1Click(QObject *Sender);

protected:
    void hideEvent(QHideEvent *event) override;
};

// The preview window of the run under way, or nullptr.
extern TF_Preview *F_Preview;

// Creates a TF_Preview owned by `owner`, stores it in F_Preview, runs Execute(report) and
// releases the window (deferred) when Execute returns or throws; F_Preview is cleared
// then. Errors of Execute propagate to the caller.
void runPreview(QWidget *owner, nemra::report::Report *report);
