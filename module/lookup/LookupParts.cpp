/*
 * Builds the controls that the search windows share and hands them back as plain pointers, singly
 * or grouped in small structs. No state is kept here: a window passes itself or one of its areas
 * as parent or owner, keeps the pointers and wires its own behaviour to them. The texts in the
 * operator lists and the mode from caseModeOf are what the statement builder in LookupSql works
 * with, so a search runs from these controls into predicate and whereLine. Keys take two routes,
 * through the event filter behind onKeyDown or through the shortcuts of the grid menu.
 */
#include "LookupParts.h"

#include "forms/FormStyle.h"

#include "db/Query.h"
#include "ui/Dispatch.h"
#include "widgets/PopupMenu.h"
#include "widgets/SpeedButton.h"
#include "widgets/db/DBGrid.h"

#include <QComboBox>
#include <QFontMetrics>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRadioButton>
#include <QScreen>
#include <QToolBar>
#include <QVBoxLayout>

namespace lookup {

namespace {

// Lets a handler see the key presses of one control before the control does. The filter is a child
// of that control, so it goes when the control goes and needs no other owner.
class KeyDownFilter : public QObject
{
public:
    KeyDownFilter(QWidget *control, KeyDownEvent handler)
        : QObject(control), m_handler(std::move(handler))
    {
        control->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        auto *keyEvent = static_cast<QKeyEvent *>(event);
        // Qt reports the main Enter key and the numeric pad's as two codes; folding them into one
        // lets a handler test for Key_Return alone.
        int key = keyEvent->key() == Qt::Key_Enter ? int(Qt::Key_Return) : keyEvent->key();
        const Qt::KeyboardModifiers shift = keyEvent->modifiers();
        nemra::ui::dispatch(watched, [&] { m_handler(watched, key, shift); });
        // Only 0 has an effect here: any other value the handler writes into key is dropped, and
        // the control gets the original event.
        if (key == 0) {
            event->accept();
            return true;
        }
        return false;
    }

private:
    KeyDownEvent m_handler;
};

} // namespace

// The query finds its connection by the name Data_Base, not by a pointer. It is returned with no
// statement set and not opened; both are left to the window.
nemra::db::Query *newQuery(QObject *owner)
{
    auto *query = new nemra::db::Query(owner);
    query->setObjectName(QStringLiteral("Query"));
    query->setDatabaseName(QStringLiteral("Data_Base"));
    return query;
}

nemra::widgets::DBGrid *newGrid(const QString &name, QWidget *parent, nemra::db::Query *query)
{
    using nemra::widgets::DBGrid;
    auto *grid = new DBGrid(parent);
    grid->setObjectName(name);
    grid->setReadOnly(true);
    grid->setBoldTitles(true);
    // Adds title hot-tracking to the default options instead of replacing them, so the grid keeps
    // its usual behaviour.
    grid->setOptions(DBGrid::defaultOptions() | DBGrid::Option::TitleHotTrack);
    grid->setQuery(query);
    return grid;
}

nemra::widgets::SpeedButton *newToolButton(const QString &name, const QString &caption, QStyle::StandardPixmap glyph,
                                           QToolBar *bar)
{
    auto *button = new nemra::widgets::SpeedButton(name, caption, bar);
    forms::styleSpeedButton(button, 80, 26);
    // Wide enough for the glyph and the whole bold caption.
    QString shown = caption;
    // The ampersand only marks the shortcut letter and is not drawn, so it must not count towards
    // the width.
    shown.remove(QLatin1Char('&'));
    // The glyph takes 16 pixels and the gaps 24, with 80 as the minimum: a 30-pixel caption gives
    // 70 and so 80, a 50-pixel one gives 90. The font is read after styleSpeedButton so that the
    // measure follows the styled button.
    button->setFixedWidth(qMax(80, QFontMetrics(button->font()).horizontalAdvance(shown) + 16 + 24));
    button->setIcon(bar->style()->standardIcon(glyph));
    button->setIconSize(QSize(16, 16));
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    bar->addWidget(button);
    return button;
}

void setToolBarItemVisible(QToolBar *bar, QWidget *item, bool visible)
{
    // A tool bar wraps each added widget in an action, and its layout follows that action; hiding
    // the widget directly would not last.
    for (QAction *action : bar->actions())
        if (bar->widgetForAction(action) == item) {
            action->setVisible(visible);
            return;
        }
    // The control is not an item of this bar, so its own visibility is what counts.
    item->setVisible(visible);
}

ToolButtons newToolButtons(QToolBar *bar, bool locate)
{
    ToolButtons b;
    b.ok = newToolButton(QStringLiteral("B_OK"), QStringLiteral("&OK"), QStyle::SP_DialogOkButton, bar);
    b.cancel = newToolButton(QStringLiteral("B_Cancela"), QStringLiteral("&Cancela"), QStyle::SP_DialogCancelButton, bar);
    if (locate) {
        bar->addSeparator();
        b.locate = newToolButton(QStringLiteral("B_Localiza"), QStringLiteral("&Localizar"),
                                 QStyle::SP_FileDialogContentsView, bar);
        b.locate->setHint(QStringLiteral("Localiza um registro"));
        b.locate->setEnabled(false);
    }
    b.table = newToolButton(QStringLiteral("B_Tabela"), QStringLiteral("&Tabela"), QStyle::SP_FileDialogDetailedView, bar);
    // This has to come after the button is added, because the action that hides it does not exist
    // before.
    setToolBarItemVisible(bar, b.table, false);
    return b;
}

QRadioButton *newRadio(const QString &name, const QString &caption, QWidget *parent)
{
    auto *radio = new QRadioButton(caption, parent);
    radio->setObjectName(name);
    return radio;
}

void onKeyDown(QWidget *control, KeyDownEvent handler)
{
    new KeyDownFilter(control, std::move(handler));
}

// The words are also the values that predicate compares with, so a change here must be made there
// too. The symbols go into the SQL as they stand. The first entry is the one a newly filled box
// shows.
QStringList operatorsContendoFirst()
{
    return {QStringLiteral("Contendo"), QStringLiteral("Iniciado"), QStringLiteral("Finalizado"),
            QStringLiteral("="),        QStringLiteral("<"),        QStringLiteral("<="),
            QStringLiteral(">"),        QStringLiteral(">="),       QStringLiteral("<>")};
}

QStringList operatorsIniciadoFirst()
{
    return {QStringLiteral("Iniciado"), QStringLiteral("Finalizado"), QStringLiteral("Contendo"),
            QStringLiteral("="),        QStringLiteral("<"),          QStringLiteral("<="),
            QStringLiteral(">"),        QStringLiteral(">="),         QStringLiteral("<>")};
}

SearchPanel newSearchPanel(QWidget *parent, const QStringList &operators)
{
    SearchPanel p;
    p.panel = new QFrame(parent);
    p.panel->setObjectName(QStringLiteral("Panel1"));
    p.panel->setFrameShape(QFrame::StyledPanel);

    p.columns = new QComboBox(p.panel);
    p.columns->setObjectName(QStringLiteral("ComboBox1"));
    p.columns->setEditable(false);
    p.columns->setMinimumContentsLength(18);
    // The width follows the 18-character minimum, not the longest entry, so a long column name
    // cannot push the other controls aside.
    p.columns->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    p.operators = new QComboBox(p.panel);
    p.operators->setObjectName(QStringLiteral("ComboBox2"));
    p.operators->setEditable(false);
    p.operators->addItems(operators);
    p.word = new QLineEdit(p.panel);
    p.word->setObjectName(QStringLiteral("Word_Search"));
    p.word->setMinimumWidth(120);

    // The three radio buttons share this parent of their own, which makes them exclude one another
    // without affecting radio buttons a window adds elsewhere.
    p.caseButtons = new QWidget(p.panel);
    p.upper = newRadio(QStringLiteral("RadioMaiuscula"), QStringLiteral("&Maiúsculas"), p.caseButtons);
    p.upper->setChecked(true);
    p.lower = newRadio(QStringLiteral("RadioMinuscula"), QStringLiteral("Mi&núsculas"), p.caseButtons);
    p.exact = newRadio(QStringLiteral("RadioIdentico"), QStringLiteral("&Idêntico"), p.caseButtons);
    auto *caseLayout = new QVBoxLayout(p.caseButtons);
    caseLayout->setContentsMargins(0, 0, 0, 0);
    caseLayout->setSpacing(0);
    caseLayout->addWidget(p.upper);
    caseLayout->addWidget(p.lower);
    caseLayout->addWidget(p.exact);

    auto *row = new QHBoxLayout(p.panel);
    row->setContentsMargins(6, 3, 6, 3);
    row->setSpacing(6);
    row->addWidget(p.columns);
    row->addWidget(p.operators);
    // The word field alone has a stretch factor, so it takes the width left over.
    row->addWidget(p.word, 1);
    row->addWidget(p.caseButtons);
    p.row = row;
    return p;
}

// The third button is not needed as an argument: whatever is neither upper nor lower counts as
// exact.
CaseMode caseModeOf(const QRadioButton *upper, const QRadioButton *lower)
{
    if (upper->isChecked())
        return CaseMode::Upper;
    if (lower->isChecked())
        return CaseMode::Lower;
    return CaseMode::Exact;
}

void centreOnScreen(QWidget *window)
{
    QScreen *screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    QRect frame = window->frameGeometry();
    // Uses the area free of task bars and the frame with its borders. An 800 by 600 frame in a
    // 1920 by 1040 area starting at 0,0 lands at 560,220.
    frame.moveCenter(screen->availableGeometry().center());
    window->move(frame.topLeft());
}

void stackVertically(QWidget *area, std::initializer_list<QWidget *> widgets, QWidget *stretch)
{
    auto *layout = new QVBoxLayout(area);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (QWidget *w : widgets)
        layout->addWidget(w, w == stretch ? 1 : 0);
}

// The handlers are taken by value and moved into their items, so each item holds its own copy. The
// separator gets no handler.
GridMenu newGridMenu(QWidget *owner, const QString &searchCaption, nemra::ui::NotifyEvent onSearch,
                     nemra::ui::NotifyEvent onOk, nemra::ui::NotifyEvent onCancel)
{
    using nemra::widgets::PopupMenu;
    GridMenu m;
    m.menu = new PopupMenu(QStringLiteral("PopupMenu1"), owner);
    m.search = m.menu->addItem(QStringLiteral("Pesquisar1"), searchCaption, QKeySequence(Qt::Key_F3), std::move(onSearch));
    m.separator = m.menu->addSeparatorItem(QStringLiteral("N1"));
    m.ok = m.menu->addItem(QStringLiteral("OK1"), QStringLiteral("OK"), QKeySequence(Qt::Key_Return), std::move(onOk));
    m.cancel = m.menu->addItem(QStringLiteral("Cancela1"), QStringLiteral("Cancela"), QKeySequence(Qt::Key_Escape),
                               std::move(onCancel));
    return m;
}

} // namespace lookup
