/*
 * Builds and styles what the windows share. buildToolBarStrip puts a white panel above a
 * stretching client area and hands back the pieces, while the panel places its own three parts by
 * hand on each resize. The styling helpers start from a widget's current font or palette and
 * change only a few entries. enterNavigation is separate: it looks at the form's active control
 * and moves within a grid, leaves Enter to a text editor, or moves the focus on.
 */
#include "FormStyle.h"

#include "ui/Form.h"
#include "widgets/SpeedButton.h"

#include <QAbstractItemView>
#include <QLayout>
#include <QPlainTextEdit>
#include <QResizeEvent>
#include <QTableView>
#include <QTextEdit>
#include <QVBoxLayout>

namespace forms {

namespace {

// Places the strip's parts as the window description does, whatever the panel's width.
class ToolBarPanel : public QWidget
{
public:
    using QWidget::QWidget;
    QWidget *topStrip = nullptr;
    QWidget *toolBar = nullptr;
    QWidget *bevel = nullptr;

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        const int w = event->size().width();
        const int h = event->size().height();
        // The three pointers are used unchecked, so they must be set before the first resize event
        // arrives. Qt holds that event back while the panel is hidden.
        topStrip->setGeometry(0, 0, w, 5);
        toolBar->setGeometry(0, 5, w, 30);
        // At the fixed height of 37 the line starts at 34, while the tool bar covers rows 5 to 34.
        // They share one row, and the bevel shows there because it is created last and so stacks
        // on top.
        bevel->setGeometry(0, h - 3, w, 3);
        QWidget::resizeEvent(event);
    }
};

void paintWhite(QWidget *w)
{
    QPalette p = w->palette();
    p.setColor(QPalette::Window, Qt::white);
    p.setColor(QPalette::Button, Qt::white);
    w->setPalette(p);
    // Without this a child widget leaves its background to the parent and the white palette would
    // not be painted.
    w->setAutoFillBackground(true);
}

QAbstractItemView *gridOf(QWidget *control, QWidget *form)
{
    // A cell editor sits below the view's viewport, so the search climbs through the parents. It
    // stops before the form itself, and a null control gives null.
    for (QWidget *w = control; w && w != form; w = w->parentWidget())
        if (auto *view = qobject_cast<QAbstractItemView *>(w))
            return view;
    return nullptr;
}

bool isMultiLineEditor(QWidget *control)
{
    return qobject_cast<QPlainTextEdit *>(control) || qobject_cast<QTextEdit *>(control);
}

bool columnHidden(QAbstractItemView *view, int column)
{
    if (auto *table = qobject_cast<QTableView *>(view))
        return table->isColumnHidden(column);
    // Other kinds of view are not asked, so their columns count as visible.
    return false;
}

// Next visible column after the current one, or the first visible one after the last.
void selectNextColumn(QAbstractItemView *view)
{
    QAbstractItemModel *model = view->model();
    if (!model)
        return;
    const int columns = model->columnCount(view->rootIndex());
    QModelIndex current = view->currentIndex();
    // With nothing current the search starts in row 0 before the first column. An empty model
    // stops at the row check, since 0 >= 0.
    const int row = current.isValid() ? current.row() : 0;
    if (columns <= 0 || row >= model->rowCount(view->rootIndex()))
        return;
    const int from = current.isValid() ? current.column() : -1;
    int target = -1;
    for (int c = from + 1; c < columns; ++c)
        if (!columnHidden(view, c)) {
            target = c;
            break;
        }
    // The wrap stays in the same row. With 4 columns and column 2 hidden, column 1 leads to 3, and
    // 3 leads back to 0. If every column is hidden, target stays -1 and the selection is left
    // alone.
    if (target < 0)
        for (int c = 0; c < columns; ++c)
            if (!columnHidden(view, c)) {
                target = c;
                break;
            }
    if (target >= 0)
        view->setCurrentIndex(model->index(row, target, view->rootIndex()));
}

} // namespace

ToolBarStrip buildToolBarStrip(QWidget *form)
{
    ToolBarStrip strip;
    auto *panel = new ToolBarPanel(form);
    panel->setObjectName(QStringLiteral("Panel_ToolBar"));
    panel->setFixedHeight(37);
    paintWhite(panel);

    auto *top = new QWidget(panel);
    top->setObjectName(QStringLiteral("Panel_TopToolBar"));
    paintWhite(top);

    auto *toolBar = new QToolBar(panel);
    toolBar->setObjectName(QStringLiteral("ToolBar1"));
    toolBar->setMovable(false);
    toolBar->setFloatable(false);
    toolBar->setContentsMargins(0, 0, 0, 0);
    toolBar->layout()->setContentsMargins(0, 0, 0, 0);
    toolBar->layout()->setSpacing(0);
    paintWhite(toolBar);

    auto *bevel = new QFrame(panel);
    bevel->setObjectName(QStringLiteral("Bevel_Panel"));
    bevel->setFrameShape(QFrame::HLine);
    bevel->setFrameShadow(QFrame::Sunken);

    panel->topStrip = top;
    panel->toolBar = toolBar;
    panel->bevel = bevel;

    auto *client = new QWidget(form);
    client->setObjectName(QStringLiteral("ClientArea"));

    // This installs the layout on the form, so the form must not have one yet.
    auto *layout = new QVBoxLayout(form);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(panel);
    layout->addWidget(client, 1);

    strip.panel = panel;
    strip.topStrip = top;
    strip.toolBar = toolBar;
    strip.bevel = bevel;
    strip.clientArea = client;
    return strip;
}

void applyWindowFont(QWidget *form, const QColor &textColour)
{
    QFont font = form->font();
    font.setStyleHint(QFont::SansSerif);
    font.setPointSize(8);
    form->setFont(font);
    QPalette p = form->palette();
    p.setColor(QPalette::WindowText, textColour);
    form->setPalette(p);
}

void styleSpeedButton(nemra::widgets::SpeedButton *button, int width, int height)
{
    button->setFlat(true);
    button->setShowHint(true);
    button->setFixedSize(width, height);
    QFont font = button->font();
    font.setStyleHint(QFont::SansSerif);
    font.setPointSize(8);
    font.setBold(true);
    button->setFont(font);
    QPalette p = button->palette();
    p.setColor(QPalette::ButtonText, navy());
    button->setPalette(p);
}

void applyBorderIcons(QWidget *form, bool minimise, bool maximise)
{
    // CustomizeWindowHint switches off the default title-bar hints, so the buttons are those
    // listed here.
    Qt::WindowFlags flags = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                            Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    if (minimise)
        flags |= Qt::WindowMinimizeButtonHint;
    if (maximise)
        flags |= Qt::WindowMaximizeButtonHint;
    // Changing the flags hides a window that is already visible, so call this before showing it.
    form->setWindowFlags(flags);
}

void setClientSize(QWidget *form, Border border, int width, int height)
{
    if (border == Border::FixedSingle) {
        form->setFixedSize(width, height);
    } else {
        // A fixed size is a minimum and maximum that coincide. Both limits must go first, or
        // resize() would be held to an earlier fixed size.
        form->setMinimumSize(0, 0);
        form->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        form->resize(width, height);
    }
}

void enterNavigation(nemra::ui::Form *form, QChar &key, bool multiLineExempt)
{
    if (key != QChar(13))
        return;
    QWidget *control = form->activeControl();
    // The grid test comes before the editor test, so a multi-line editor open inside a cell still
    // moves to the next column.
    if (QAbstractItemView *grid = gridOf(control, form)) {
        selectNextColumn(grid);
        return;
    }
    if (multiLineExempt && isMultiLineEditor(control))
        return;
    key = QChar();
    form->selectNext(control, true, true);
}

} // namespace forms
