#pragma once
// The pieces the search windows are made of, built alike in every window: the query on the
// shared connection, the read-only grid, the tool-bar buttons, the key handler of a control.
#include "lookup/LookupSql.h"

#include "ui/Events.h"

#include <QString>
#include <QStringList>
#include <QStyle>

#include <functional>
#include <initializer_list>

class QAbstractButton;
class QBoxLayout;
class QComboBox;
class QFrame;
class QLineEdit;
class QRadioButton;
class QToolBar;
class QWidget;

namespace nemra::db {
class Query;
}
namespace nemra::widgets {
class DBGrid;
class MenuItem;
class PopupMenu;
class SpeedButton;
}

namespace lookup {

// "Query" on Data_Base, owned by `owner`.
nemra::db::Query *newQuery(QObject *owner);

// A read-only grid over `query`: bold titles; titles, row indicator, column resizing, column
// and row lines, Tab between cells, title click, title hot-tracking.
nemra::widgets::DBGrid *newGrid(const QString &name, QWidget *parent, nemra::db::Query *query);

// A flat tool-bar button with a bold navy caption and a glyph beside it, added to `bar`.
nemra::widgets::SpeedButton *newToolButton(const QString &name, const QString &caption, QStyle::StandardPixmap glyph,
                                           QToolBar *bar);

// Shows or hides a control that sits in a tool bar (the bar decides through its action).
void setToolBarItemVisible(QToolBar *bar, QWidget *item, bool visible);

// The tool-bar buttons of every search window, added to `bar`: B_OK, B_Cancela; with
// `locate`, a separator and B_Localiza ("Localiza um registro", disabled until there is a
// word to locate); then B_Tabela, hidden.
struct ToolButtons
{
    nemra::widgets::SpeedButton *ok = nullptr;
    nemra::widgets::SpeedButton *cancel = nullptr;
    nemra::widgets::SpeedButton *locate = nullptr;  // null without `locate`
    nemra::widgets::SpeedButton *table = nullptr;
};
ToolButtons newToolButtons(QToolBar *bar, bool locate);

QRadioButton *newRadio(const QString &name, const QString &caption, QWidget *parent);

// A key press in `control` (also the numeric pad's Enter, as Qt::Key_Return) goes to
// `handler` first, through the ui dispatch; a handler that sets the key to 0 keeps it from the
// control.
using KeyDownEvent = std::function<void(QObject *sender, int &key, Qt::KeyboardModifiers shift)>;
void onKeyDown(QWidget *control, KeyDownEvent handler);

// The operator lists: "Contendo", "Iniciado", "Finalizado" first (TF_PesquisaGlobal2), or
// "Iniciado", "Finalizado", "Contendo" (TF_PesquisaGlobal5 and the multi-select window); then
// "=", "<", "<=", ">", ">=", "<>".
QStringList operatorsContendoFirst();
QStringList operatorsIniciadoFirst();

// The search controls of the column-and-operator windows: Panel1 holding ComboBox1 (column
// list), ComboBox2 (operator list), Word_Search and the case buttons RadioMaiuscula (checked),
// RadioMinuscula, RadioIdentico. `row` lays them out from left to right; a window adds its
// own controls to it.
struct SearchPanel
{
    QFrame *panel = nullptr;
    QComboBox *columns = nullptr;
    QComboBox *operators = nullptr;
    QLineEdit *word = nullptr;
    QRadioButton *upper = nullptr;
    QRadioButton *lower = nullptr;
    QRadioButton *exact = nullptr;
    QWidget *caseButtons = nullptr;
    QBoxLayout *row = nullptr;
};
SearchPanel newSearchPanel(QWidget *parent, const QStringList &operators);

// The case mode the checked button picks (none checked: as typed).
CaseMode caseModeOf(const QRadioButton *upper, const QRadioButton *lower);

// Stacks `widgets` from top to bottom in `area`, without margins or spacing; `stretch` (one of
// them) takes the height left over.
void stackVertically(QWidget *area, std::initializer_list<QWidget *> widgets, QWidget *stretch);

// PopupMenu1 of every search window: Pesquisar1 (F3, captioned `searchCaption`), the
// separator N1, OK1 (Enter) and Cancela1 (Escape), each item calling its handler. The window
// attaches it where its menu belongs.
struct GridMenu
{
    nemra::widgets::PopupMenu *menu = nullptr;
    nemra::widgets::MenuItem *search = nullptr;
    QAction *separator = nullptr;
    nemra::widgets::MenuItem *ok = nullptr;
    nemra::widgets::MenuItem *cancel = nullptr;
};
GridMenu newGridMenu(QWidget *owner, const QString &searchCaption, nemra::ui::NotifyEvent onSearch,
                     nemra::ui::NotifyEvent onOk, nemra::ui::NotifyEvent onCancel);

// The same menu made for a search window and published under its names (PopupMenu1,
// Pesquisar1, N1, OK1, Cancela1), the items calling the window's Pesquisar1Click, OK1Click
// and Cancela1Click.
template <class Window>
void installGridMenu(Window *window, const QString &searchCaption)
{
    const GridMenu menu = newGridMenu(
        window, searchCaption, [window](QObject *sender) { window->Pesquisar1Click(sender); },
        [window](QObject *sender) { window->OK1Click(sender); },
        [window](QObject *sender) { window->Cancela1Click(sender); });
    window->PopupMenu1 = menu.menu;
    window->Pesquisar1 = menu.search;
    window->N1 = menu.separator;
    window->OK1 = menu.ok;
    window->Cancela1 = menu.cancel;
}

// Places a window in the middle of the screen it is on.
void centreOnScreen(QWidget *window);

} // namespace lookup
