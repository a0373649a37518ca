#pragma once
// The search window over a statement the caller passes to Open, with a first sort order: the
// user picks a column, an operator and a case mode and types a word; the window writes a WHERE
// line around the statement (between its marker lines) and runs it again. A search that leaves
// exactly one row ends the lookup with that row. A title click sorts by that column,
// ascending. A ROWID column is never shown nor offered. One instance, made at load, reused;
// the typed word and the choices stay as the last user left them.
#include "lookup/pgStyle.h"

#include "ui/Form.h"

#include <QVariant>

class QComboBox;
class QFrame;
class QLineEdit;
class QRadioButton;
class QToolBar;

namespace nemra::db {
class Query;
}
namespace nemra::widgets {
class DBGrid;
class DBGridColumn;
class MenuItem;
class PopupMenu;
class SpeedButton;
}
namespace lookup {
class MenuShortcuts;
}

class TF_PesquisaGlobal5 : public nemra::ui::Form
{
    Q_OBJECT
public:
    explicit TF_PesquisaGlobal5(QWidget *parent = nullptr);
    ~TF_PesquisaGlobal5() override;

    // Kept for callers; Open takes these as arguments and never reads them.
    int ResultField = 0;
    bool WordSearch = false;
    QWidget *TableForm = nullptr;

    nemra::db::Query *Query = nullptr;
    nemra::widgets::DBGrid *DBGrid1 = nullptr;
    QWidget *Panel_ToolBar = nullptr;
    QToolBar *ToolBar2 = nullptr;
    nemra::widgets::SpeedButton *B_OK = nullptr;
    nemra::widgets::SpeedButton *B_Cancela = nullptr;
    nemra::widgets::SpeedButton *B_Localiza = nullptr;
    nemra::widgets::SpeedButton *B_Tabela = nullptr;
    QFrame *Panel1 = nullptr;
    QComboBox *ComboBox1 = nullptr;
    QComboBox *ComboBox2 = nullptr;
    QLineEdit *Word_Search = nullptr;
    QRadioButton *RadioMaiuscula = nullptr;
    QRadioButton *RadioMinuscula = nullptr;
    QRadioButton *RadioIdentico = nullptr;
    nemra::widgets::PopupMenu *PopupMenu1 = nullptr;
    nemra::widgets::MenuItem *Pesquisar1 = nullptr;
    QAction *N1 = nullptr;
    nemra::widgets::MenuItem *OK1 = nullptr;
    nemra::widgets::MenuItem *Cancela1 = nullptr;
    nemra::widgets::PopupMenu *PopupMenu2 = nullptr;
    nemra::widgets::MenuItem *Localizar1 = nullptr;

    // 1 once a lookup has shown the search panel (the word box then takes the focus at show),
    // 0 after a lookup without it.
    int Tag = 0;

    // Runs `SQL` (a SELECT without a trailing semicolon) wrapped as "SELECT * FROM (" SQL ")"
    // with the two marker lines, sorted by OrderField (trimmed) when it is not empty, then
    // shows the window modally. With pgWordSearch the search panel is shown, the column list
    // filled from the statement's columns (ROWID left out after the choice), and
    // DefaultField and DefaultOperator (1-based) preselected. OK: the value of column
    // ResultField (1-based) of the current row (a null QVariant for a null value); any other
    // ending: a null QVariant. A statement the database refuses raises its error (the window
    // is not shown); a ResultField outside the columns raises std::out_of_range.
    QVariant Open(const QString &SQL, int ResultField, int DefaultField, int DefaultOperator, pgStyle Style,
                  const QString &OrderField);
    // Open for callers that reach the window through Qt's meta-object system only (the demo
    // host): the style as its ordinal. Errors go to the application's error handling and
    // give a null QVariant.
    Q_INVOKABLE QVariant openLookup(const QString &SQL, int ResultField, int DefaultField, int DefaultOperator,
                                    int Style, const QString &OrderField);

    // The comparison part of a WHERE line: LIKE '%v%' ("Contendo"), LIKE 'v%' ("Iniciado"),
    // LIKE '%v' ("Finalizado"), or the operator and 'v'; v is the trimmed word as a literal.
    QString Predicado(const QString &operador, const QString &valor) const;

    void FormShow(QObject *Sender);
    void B_LocalizaClick(QObject *Sender);
    void B_OKClick(QObject *Sender);
    void B_CancelaClick(QObject *Sender);
    void DBGrid1DblClick(QObject *Sender);
    void DBGrid1TitleClick(QObject *Sender, nemra::widgets::DBGridColumn *Column);
    void Word_SearchChange(QObject *Sender);
    void Word_SearchKeyDown(QObject *Sender, int &Key, Qt::KeyboardModifiers Shift);
    void QueryAfterOpen(QObject *Sender);
    void OK1Click(QObject *Sender);
    void Cancela1Click(QObject *Sender);
    void Pesquisar1Click(QObject *Sender);
    void Localizar1Click(QObject *Sender);

private:
    lookup::MenuShortcuts *m_shortcuts = nullptr;
};

// The module-wide instance.
extern TF_PesquisaGlobal5 *F_PesquisaGlobal5;
