/*
 * Shows a report in a modal, maximised window and keeps the tool bar, menu and status line in step
 * with the page viewer. runPreview creates the window; Execute attaches the report and opens it.
 * Focus reaching the page field then starts generation, and the viewer's signals bring back the
 * page number, the status text and the end or failure of the layout. Commands go the other way,
 * from buttons, keys and menu entries into the viewer. Executed ties the two together: once true,
 * a later focus on the page field does not generate the report again.
 */
#include "TF_Preview.h"

#include "forms/FormStyle.h"
#include "forms/NumEdit.h"
#include "forms/PrintDialogHook.h"

#include "report/PageViewer.h"
#include "report/Report.h"
#include "ui/Dispatch.h"
#include "widgets/MenuItem.h"
#include "widgets/PopupMenu.h"
#include "widgets/SpeedButton.h"

#include <QComboBox>
#include <QFrame>
#include <QHideEvent>
#include <QLabel>
#include <QLocale>
#include <QPointer>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>

#include <stdexcept>

// runPreview sets and clears this; constructing a TF_Preview directly does not register it here.
TF_Preview *F_Preview = nullptr;

namespace {

using nemra::report::PageViewer;
using nemra::widgets::SpeedButton;

// One choice in the zoom list. percent counts when setting is Percentage; the two fitting entries
// leave it at 0, and AdrockComboBox1Change does not read it for them.
struct ZoomEntry
{
    // Both the label shown and the key by which AdrockComboBox1Change finds the entry, so the
    // texts must stay distinct: of two equal ones, the first would win.
    const char16_t *text;
    PageViewer::ZoomSetting setting;
    int percent;
};

// The list shows the entries in this order, and page width must stay first: the constructor gives
// the viewer that setting, and FormShow selects index 0 without applying it. "Tamanho Normal" and
// "100%" are separate entries that both lead to 100 percent.
const ZoomEntry kZoomEntries[] = {
    {u"Largura da Página", PageViewer::ZoomSetting::PageWidth, 0},
    {u"Página Inteira", PageViewer::ZoomSetting::WholePage, 0},
    {u"Tamanho Normal", PageViewer::ZoomSetting::Percentage, 100},
    {u"10%", PageViewer::ZoomSetting::Percentage, 10},
    {u"25%", PageViewer::ZoomSetting::Percentage, 25},
    {u"50%", PageViewer::ZoomSetting::Percentage, 50},
    {u"75%", PageViewer::ZoomSetting::Percentage, 75},
    {u"100%", PageViewer::ZoomSetting::Percentage, 100},
    {u"150%", PageViewer::ZoomSetting::Percentage, 150},
};

// Without lowered the QFrame keeps its default of no frame and merely groups its children. The
// geometry is final, since no layout manages these panels.
QFrame *panel(const QString &name, QWidget *parent, const QRect &geometry, bool lowered)
{
    auto *p = new QFrame(parent);
    p->setObjectName(name);
    p->setGeometry(geometry);
    if (lowered) {
        p->setFrameShape(QFrame::Panel);
        p->setFrameShadow(QFrame::Sunken);
        p->setLineWidth(1);
    }
    return p;
}

QLabel *panelCaption(const QString &name, const QString &text, QWidget *parent, QPoint at)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(name);
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, forms::navy());
    label->setPalette(p);
    label->move(at);
    // The label is placed by hand, outside a layout, so it has to take the size of its text itself
    // or the caption could be cut off.
    label->adjustSize();
    return label;
}

// These buttons show an icon without text, so the hint is what tells the user which page each one
// leads to.
SpeedButton *pageButton(const QString &name, const QString &hint, QStyle::StandardPixmap glyph,
                        QWidget *parent, QPoint at)
{
    auto *button = new SpeedButton(name, QString(), parent);
    button->setHint(hint);
    button->setShowHint(true);
    button->setIcon(parent->style()->standardIcon(glyph));
    button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    button->setGeometry(QRect(at, QSize(25, 25)));
    return button;
}

// Buttons are 65 wide and sit 1 pixel from the top, so a neighbour starts at left + 65: B_Sair at
// 0, B_Imprime at 65.
SpeedButton *toolButton(const QString &name, const QString &text, const QString &hint, const QIcon &glyph,
                        QWidget *parent, int left)
{
    auto *button = new SpeedButton(name, text, parent);
    button->setHint(hint);
    forms::styleSpeedButton(button, 65, 50);
    button->setIcon(glyph);
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    button->move(left, 1);
    return button;
}

// The page number typed: the field's value written in the general float format, read back
// as a whole number within 32 bits.
int typedPage(long double value)
{
    // QString::toInt does not accept group separators: 1234 written as "1,234" would be refused as
    // a page number.
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    const QString text = locale.toString(double(value), 'g', 15);
    bool ok = false;
    // Nothing is rounded or cut to fit. 12 becomes "12" and passes; 2.5 keeps its fraction and
    // fails; 3000000000 is written in full but exceeds the int range and fails too.
    const int page = text.toInt(&ok);
    if (!ok)
        throw std::runtime_error(QStringLiteral("'%1' is not a valid integer value").arg(text).toStdString());
    return page;
}

} // namespace

TF_Preview::TF_Preview(QWidget *parent)
    : nemra::ui::Form(parent)
{
    setObjectName(QStringLiteral("F_Preview"));
    setCaption(QStringLiteral("Visualização"));
    forms::applyBorderIcons(this, true, true);
    forms::applyWindowFont(this, palette().color(QPalette::WindowText));
    resize(979, 692);

    // ---- tool bar: 55 px with a line at its bottom edge
    ToolBar1 = new QFrame(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setFixedHeight(55);
    auto *bar = new QWidget(ToolBar1);
    // 53 for the controls plus 2 for the line make the 55 of ToolBar1; margins and spacing are
    // zero so that the sum fits exactly.
    bar->setFixedHeight(53);
    auto *barLine = new QFrame(ToolBar1);
    barLine->setFrameShape(QFrame::HLine);
    barLine->setFrameShadow(QFrame::Sunken);
    barLine->setFixedHeight(2);
    auto *barLayout = new QVBoxLayout(ToolBar1);
    barLayout->setContentsMargins(0, 0, 0, 0);
    barLayout->setSpacing(0);
    barLayout->addWidget(bar);
    barLayout->addWidget(barLine);

    // The page field first: it is the first control to receive the focus.
    Panel4 = panel(QStringLiteral("Panel4"), bar, QRect(138, 1, 543, 50), false);
    Panel2 = panel(QStringLiteral("Panel2"), Panel4, QRect(0, 0, 155, 49), true);
    Label1 = panelCaption(QStringLiteral("Label1"), QStringLiteral("Paginação"), Panel2, QPoint(53, 2));
    NumEdit1 = new TNumEdit(Panel2);
    NumEdit1->setObjectName(QStringLiteral("NumEdit1"));
    // The field sits between the two pairs of page buttons: the left pair ends at 34 + 25 = 59,
    // the field spans 61 to 95, and the right pair starts at 98.
    NumEdit1->setGeometry(61, 19, 34, 24);
    NumEdit1->setToolTip(QStringLiteral("Ir para a página ..."));
    NumEdit1->setAlignment(TNumEdit::TAlignment::Center);
    NumEdit1->setDecimals(0);
    NumEdit1->setShowSeparator(true);
    NumEdit1->setMinValue(0);
    NumEdit1->setMaxValue(0);
    QFont pageFont = NumEdit1->font();
    pageFont.setStyleHint(QFont::SansSerif);
    pageFont.setPointSize(10);
    pageFont.setBold(true);
    NumEdit1->setFont(pageFont);
    NumEdit1->setValue(1);
    SpeedButton3 = pageButton(QStringLiteral("SpeedButton3"), QStringLiteral("Primeira página"),
                              QStyle::SP_MediaSkipBackward, Panel2, QPoint(7, 20));
    SpeedButton4 = pageButton(QStringLiteral("SpeedButton4"), QStringLiteral("Página anterior"),
                              QStyle::SP_MediaSeekBackward, Panel2, QPoint(34, 20));
    SpeedButton5 = pageButton(QStringLiteral("SpeedButton5"), QStringLiteral("Próxima página"),
                              QStyle::SP_MediaSeekForward, Panel2, QPoint(98, 20));
    SpeedButton6 = pageButton(QStringLiteral("SpeedButton6"), QStringLiteral("Última página"),
                              QStyle::SP_MediaSkipForward, Panel2, QPoint(125, 20));

    Panel3 = panel(QStringLiteral("Panel3"), Panel4, QRect(158, 0, 138, 49), true);
    Label2 = panelCaption(QStringLiteral("Label2"), QStringLiteral("Zoom"), Panel3, QPoint(51, 3));
    AdrockComboBox1 = new QComboBox(Panel3);
    AdrockComboBox1->setObjectName(QStringLiteral("AdrockComboBox1"));
    AdrockComboBox1->setEditable(false);
    AdrockComboBox1->setToolTip(QStringLiteral("Zoom"));
    // Filled from the table itself, so list index and table index agree, which FormShow relies on.
    for (const ZoomEntry &entry : kZoomEntries)
        AdrockComboBox1->addItem(QString::fromUtf16(entry.text));
    AdrockComboBox1->move(7, 21);
    AdrockComboBox1->resize(124, AdrockComboBox1->sizeHint().height());

    B_Sair = toolButton(QStringLiteral("B_Sair"), QStringLiteral("&Sair"), QStringLiteral("Fechar a janela"),
                        style()->standardIcon(QStyle::SP_DialogCloseButton), bar, 0);
    B_Imprime = toolButton(QStringLiteral("B_Imprime"), QStringLiteral("&Imprime"),
                           QStringLiteral("Imprimir o relatório"),
                           QIcon::fromTheme(QStringLiteral("document-print"),
                                            style()->standardIcon(QStyle::SP_FileIcon)),
                           bar, 65);
    ToolButton7 = new QWidget(bar);
    ToolButton7->setObjectName(QStringLiteral("ToolButton7"));
    ToolButton7->setGeometry(130, 1, 8, 50);

    // ---- the viewer and the status line
    ppViewer1 = new PageViewer(this);
    ppViewer1->setObjectName(QStringLiteral("ppViewer1"));
    ppViewer1->setFrameShape(QFrame::NoFrame);
    ppViewer1->setBackgroundColor(palette().color(QPalette::Dark));
    ppViewer1->setPageColor(palette().color(QPalette::Base));
    ppViewer1->setPageBorder(30);
    // Must match the first row of kZoomEntries, which FormShow displays as the current choice.
    ppViewer1->setZoomSetting(PageViewer::ZoomSetting::PageWidth);

    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFixedHeight(15);
    L_Status = new QLabel(QStringLiteral("..."), Panel1);
    L_Status->setObjectName(QStringLiteral("L_Status"));
    QFont statusFont = L_Status->font();
    statusFont.setPointSize(8);
    statusFont.setBold(true);
    L_Status->setFont(statusFont);
    QPalette statusPalette = L_Status->palette();
    statusPalette.setColor(QPalette::WindowText, Qt::black);
    L_Status->setPalette(statusPalette);
    L_Status->move(11, 2);
    L_Status->adjustSize();

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(ToolBar1);
    // The stretch of 1 gives the viewer the height the fixed strips leave: at the initial 692 that
    // is 692 - 55 - 15 = 622, and it grows with the window.
    layout->addWidget(ppViewer1, 1);
    layout->addWidget(Panel1);

    setTabOrder(NumEdit1, AdrockComboBox1);
    setTabOrder(AdrockComboBox1, ppViewer1);
    // Requested before setOnEnter is bound and before a report is attached, so this call cannot
    // start generation by itself.
    NumEdit1->setFocus();

    // ---- the context menu and its keys
    using nemra::widgets::PopupMenu;
    // Ctrl+P and Escape end in the same handlers as the B_Imprime and B_Sair buttons; Ctrl+G and
    // Ctrl+Z just move the focus to the page field or the zoom list.
    PopupMenu1 = new PopupMenu(QStringLiteral("PopupMenu1"), this);
    Imprime1 = PopupMenu1->addItem(QStringLiteral("Imprime1"), QStringLiteral("Imprime"),
                                   QKeySequence(Qt::CTRL | Qt::Key_P),
                                   [this](QObject *sender) { Imprime1Click(sender); });
    N1 = PopupMenu1->addSeparatorItem(QStringLiteral("N1"));
    Irparapgina1 = PopupMenu1->addItem(QStringLiteral("Irparapgina1"), QStringLiteral("Ir para página ..."),
                                       QKeySequence(Qt::CTRL | Qt::Key_G),
                                       [this](QObject *sender) { Irparapgina1Click(sender); });
    Zoom1 = PopupMenu1->addItem(QStringLiteral("Zoom1"), QStringLiteral("Zoom"), QKeySequence(Qt::CTRL | Qt::Key_Z),
                                [this](QObject *sender) { Zoom1Click(sender); });
    N2 = PopupMenu1->addSeparatorItem(QStringLiteral("N2"));
    Sair1 = PopupMenu1->addItem(QStringLiteral("Sair1"), QStringLiteral("Sair"), QKeySequence(Qt::Key_Escape),
                                [this](QObject *sender) { Sair1Click(sender); });
    PopupMenu1->attachTo(this);

    // ---- events
    setOnShow([this](QObject *sender) { FormShow(sender); });
    NumEdit1->setOnEnter([this](QObject *sender) { NumEdit1Enter(sender); });
    NumEdit1->setOnExit([this](QObject *sender) { NumEdit1Exit(sender); });
    NumEdit1->setOnKeyDown([this](QObject *sender, int &key, Qt::KeyboardModifiers shift) {
        NumEdit1KeyDown(sender, key, shift);
    });
    // Viewer signals are plain Qt signals, so the handler is wrapped in dispatch here; an
    // exception must not travel back through Qt's signal delivery.
    connect(ppViewer1, &PageViewer::pageChanged, this, [this] {
        nemra::ui::dispatch(ppViewer1, [this] { ppViewer1PageChange(ppViewer1); });
    });
    connect(ppViewer1, &PageViewer::statusChanged, this, [this] {
        nemra::ui::dispatch(ppViewer1, [this] { ppViewer1StatusChange(ppViewer1); });
    });
    // The layout behind the page shown: done, the report counts as generated; failed, its
    // error goes where a handler's would, and the next focus on the page field tries again.
    connect(ppViewer1, &PageViewer::generationFinished, this, [this] { Executed = true; });
    // The exception is held by value in the lambda, which keeps it alive until it is rethrown
    // inside dispatch and treated like one thrown by a handler.
    connect(ppViewer1, &PageViewer::generationFailed, this, [this](std::exception_ptr error) {
        Executed = false;
        nemra::ui::dispatch(ppViewer1, [error] { std::rethrow_exception(error); });
    });
    // activated is emitted for a choice by the user, not for setCurrentIndex, so the selection
    // FormShow makes does not reach the zoom handler.
    connect(AdrockComboBox1, &QComboBox::activated, this, [this] {
        nemra::ui::dispatch(AdrockComboBox1, [this] { AdrockComboBox1Change(AdrockComboBox1); });
    });
    SpeedButton3->setOnClick([this](QObject *sender) { SpeedButton3Click(sender); });
    SpeedButton4->setOnClick([this](QObject *sender) { SpeedButton4Click(sender); });
    SpeedButton5->setOnClick([this](QObject *sender) { SpeedButton5Click(sender); });
    SpeedButton6->setOnClick([this](QObject *sender) { SpeedButton6Click(sender); });
    B_Imprime->setOnClick([this](QObject *sender) { B_ImprimeClick(sender); });
    B_Sair->setOnClick([this](QObject *sender) { B_SairClick(sender); });
}

TF_Preview::~TF_Preview() = default;

// A null report is refused before the viewer or the hook is touched. The hook names this window as
// the dialog's parent, so it belongs to this preview and is set anew for each attachment.
void TF_Preview::AttachReport(nemra::report::Report *Report)
{
    if (!Report)
        throw std::invalid_argument("no report to preview");
    ppViewer1->setReport(Report);
    Report->setPrintDialogHook(forms::uiPrintDialogHook(this));
}

// Attaching comes first: showing the window focuses the page field, and NumEdit1Enter then
// generates whatever report the viewer holds. A null report therefore throws before anything is
// shown.
void TF_Preview::Execute(nemra::report::Report *Report)
{
    AttachReport(Report);
    // Centred on the screen for when the user restores the window.
    if (QScreen *s = screen())
        move(s->availableGeometry().center() - rect().center());
    // The position is set before maximising, so it serves as the restored one. For the 979 x 692
    // window on an available area of 1920 x 1040 at the origin, the centres are (959, 519) and
    // (489, 345), which puts the window at (470, 174).
    setWindowState(windowState() | Qt::WindowMaximized);
    showModal();
}

// Executed is left as it is here; FormShow resets it, so a layout stopped halfway starts afresh at
// the next showing.
void TF_Preview::hideEvent(QHideEvent *event)
{
    // Closed (not minimised): nothing more of the report is read once the window is gone.
    if (!event->spontaneous())
        ppViewer1->stopGeneration();
    nemra::ui::Form::hideEvent(event);
}

void TF_Preview::FormShow(QObject *)
{
    // Were this still true from an earlier showing, NumEdit1Enter would return at once and the
    // report would not be generated again.
    Executed = false;
    // The viewer already starts at page width: shown, not applied.
    AdrockComboBox1->setCurrentIndex(0);
}

// The focus comes here repeatedly in one showing, for instance after a zoom choice or Ctrl+G,
// hence the guard. isGenerating covers the time when the first page is visible but Executed is
// still false; without it a second focus would restart the layout.
void TF_Preview::NumEdit1Enter(QObject *)
{
    // Executed turns true when the viewer says the last page is laid out (possibly inside
    // generate(), for a short report).
    if (Executed || ppViewer1->isGenerating())
        return;
    ppViewer1->generate();
}

// Runs on leaving the field and, through NumEdit1KeyDown, on Enter. It does not check whether the
// number was edited; an untouched field asks for the page already shown, because
// ppViewer1PageChange keeps it current.
void TF_Preview::NumEdit1Exit(QObject *)
{
    ppViewer1->gotoPage(typedPage(NumEdit1->Value()));
}

// Lets the user read the report while the focus stays in the page field. Arrows scroll by one
// increment, PageUp and PageDown by ten, turning the page at its edge; Home and End go to the ends
// of the page or, with Ctrl, of the report.
void TF_Preview::NumEdit1KeyDown(QObject *Sender, int &Key, Qt::KeyboardModifiers Shift)
{
    PageViewer *v = ppViewer1;
    // Keys of the numeric pad carry KeypadModifier, which is masked out so that Ctrl+Home works
    // there too. Ctrl+Shift+Home is not ctrlOnly and scrolls within the page.
    const bool ctrlOnly = (Shift & ~Qt::KeypadModifier) == Qt::ControlModifier;
    // The scroll position at which the page's end is visible: a range of 1200 in a client height
    // of 500 gives 700. It holds for the page shown now and is stale once the page turns.
    const int bottom = v->verticalRange() - v->clientHeight();
    switch (Key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Jumps without moving the focus, so the user can type another number straight away.
        NumEdit1Exit(Sender);
        break;
    case Qt::Key_PageUp:
        if (v->verticalPosition() != 0) {
            v->setVerticalPosition(v->verticalPosition() - 10 * v->verticalIncrement());
        } else {
            v->priorPage();
            // Read again rather than taken from bottom, since the page just reached may have
            // another height. Landing at its end continues the upward reading.
            v->setVerticalPosition(v->verticalRange() - v->clientHeight());
        }
        break;
    case Qt::Key_PageDown:
        // Compared for equality, so this counts on the viewer not letting the position pass
        // bottom. With bottom at 700 and steps of 200 from 0, the fourth step asks for 800; the
        // page turns on the next key once the position rests at 700.
        if (v->verticalPosition() == bottom) {
            v->nextPage();
            v->setVerticalPosition(0);
        } else {
            v->setVerticalPosition(v->verticalPosition() + 10 * v->verticalIncrement());
        }
        break;
    case Qt::Key_End:
        if (ctrlOnly)
            v->lastPage();
        else
            v->setVerticalPosition(bottom);
        break;
    case Qt::Key_Home:
        if (ctrlOnly)
            v->firstPage();
        else
            v->setVerticalPosition(0);
        break;
    case Qt::Key_Up:
        v->setVerticalPosition(v->verticalPosition() - v->verticalIncrement());
        break;
    case Qt::Key_Down:
        v->setVerticalPosition(v->verticalPosition() + v->verticalIncrement());
        break;
    case Qt::Key_Left:
        v->setHorizontalPosition(v->horizontalPosition() - v->horizontalIncrement());
        break;
    case Qt::Key_Right:
        v->setHorizontalPosition(v->horizontalPosition() + v->horizontalIncrement());
        break;
    default:
        break;
    }
}

// Keeps the field in step when buttons, keys or the viewer change the page. With a stale number,
// leaving the field would make NumEdit1Exit jump back to the old page.
void TF_Preview::ppViewer1PageChange(QObject *)
{
    NumEdit1->setValue(ppViewer1->absolutePageNo());
}

void TF_Preview::ppViewer1StatusChange(QObject *)
{
    L_Status->setText(ppViewer1->status());
    // L_Status has no layout, so it must be resized for each new text or a longer one would be cut
    // at the old width.
    L_Status->adjustSize();
}

// Finds the table row by its text and stops at the first match. "75%" calls setZoomPercentage(75),
// while "Página Inteira" passes its setting and ignores percent.
void TF_Preview::AdrockComboBox1Change(QObject *)
{
    const QString chosen = AdrockComboBox1->currentText();
    for (const ZoomEntry &entry : kZoomEntries) {
        if (chosen != QString::fromUtf16(entry.text))
            continue;
        if (entry.setting == PageViewer::ZoomSetting::Percentage)
            ppViewer1->setZoomPercentage(entry.percent);
        else
            ppViewer1->setZoomSetting(entry.setting);
        break;
    }
    // Returns the focus so that the scroll keys of NumEdit1KeyDown work again. It also runs
    // NumEdit1Enter, which retries a generation that failed.
    NumEdit1->setFocus();
}

// Like the other three page buttons, this leaves the page field alone; the number follows through
// pageChanged.
void TF_Preview::SpeedButton3Click(QObject *)
{
    ppViewer1->firstPage();
}

void TF_Preview::SpeedButton4Click(QObject *)
{
    ppViewer1->priorPage();
}

void TF_Preview::SpeedButton5Click(QObject *)
{
    ppViewer1->nextPage();
}

void TF_Preview::SpeedButton6Click(QObject *)
{
    ppViewer1->lastPage();
}

void TF_Preview::B_ImprimeClick(QObject *)
{
    ppViewer1->print();
}

void TF_Preview::B_SairClick(QObject *)
{
    close();
}

// Goes through the button, so the menu and the tool bar share one path to printing.
void TF_Preview::Imprime1Click(QObject *)
{
    B_Imprime->click();
}

void TF_Preview::Sair1Click(QObject *)
{
    B_Sair->click();
}

// Nothing is turned yet: the jump happens on Enter or when the field loses the focus.
void TF_Preview::Irparapgina1Click(QObject *)
{
    NumEdit1->setFocus();
}

// If the page field had the focus, losing it runs NumEdit1Exit first, so a number typed there is
// applied before the zoom is chosen.
void TF_Preview::Zoom1Click(QObject *)
{
    AdrockComboBox1->setFocus();
}

void runPreview(QWidget *owner, nemra::report::Report *report)
{
    auto *preview = new TF_Preview(owner);
    preview->doCreate();
    F_Preview = preview;
    // Released whether Execute returns or throws; the reference is cleared with it.
    struct Release
    {
        // Kept beside the QPointer because that turns null when the window is destroyed, while
        // F_Preview must still be recognised as pointing to it.
        TF_Preview *raw;
        QPointer<TF_Preview> form;
        ~Release()
        {
            // A nested run may have put its own window in F_Preview; that one is not cleared here.
            if (F_Preview == raw)
                F_Preview = nullptr;
            // The owner may have destroyed the window during the modal run; then there is nothing
            // left to release.
            if (form)
                form->release();
        }
    } release{preview, preview};
    preview->Execute(report);
}
