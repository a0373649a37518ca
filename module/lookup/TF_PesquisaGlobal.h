#pragma once
// The search window whose caller writes the whole statement into Query itself: the user
// picks a match mode, types a word, and the window fills the statement's WordSearch
// parameter with an upper-case LIKE pattern. A title click sorts by that column, ascending
// and descending in turn (OrdenaGridPorColuna). One instance, made at load, reused.
//
// A caller: puts the statement into Query, sets ResultField and WordSearch, calls Open, and
// after a confirmed choice may read every column of the chosen row with GetResults.
// The demo host, which links no module code, reaches the window through Qt's meta-object
// system (openLookup and GetResults are invokable, the two settings are properties).
#include "ui/Form.h"

#include <QVariant>
#include <QVariantList>

class QFrame;
class QLabel;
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

class TF_PesquisaGlobal : public nemra::ui::Form
{
    Q_OBJECT
    Q_PROPERTY(int ResultField MEMBER ResultField)
    Q_PROPERTY(bool WordSearch MEMBER WordSearch)
public:
    explicit TF_PesquisaGlobal(QWidget *parent = nullptr);
    ~TF_PesquisaGlobal() override;

    // 1-based number of the column whose value Open returns.
    int ResultField = 0;
    // Whether the search panel is offered (the statement then has the WordSearch parameter).
    bool WordSearch = false;
    // Kept for callers; no dialog reads it.
    QWidget *TableForm = nullptr;

    nemra::db::Query *Query = nullptr;
    nemra::widgets::DBGrid *DBGrid1 = nullptr;
    QWidget *Panel_ToolBar = nullptr;
    QToolBar *ToolBar1 = nullptr;
    nemra::widgets::SpeedButton *B_OK = nullptr;
    nemra::widgets::SpeedButton *B_Cancela = nullptr;
    nemra::widgets::SpeedButton *B_Tabela = nullptr;
    QFrame *Panel1 = nullptr;
    QLabel *Label1 = nullptr;
    QRadioButton *RadioButton1 = nullptr;
    QRadioButton *RadioButton2 = nullptr;
    QRadioButton *RadioButton3 = nullptr;
    QLineEdit *Word_Search = nullptr;
    nemra::widgets::SpeedButton *B_Pesquisa = nullptr;
    nemra::widgets::PopupMenu *PopupMenu1 = nullptr;
    nemra::widgets::MenuItem *Pesquisar1 = nullptr;
    QAction *N1 = nullptr;
    nemra::widgets::MenuItem *OK1 = nullptr;
    nemra::widgets::MenuItem *Cancela1 = nullptr;
    nemra::widgets::PopupMenu *PopupMenu2 = nullptr;
    nemra::widgets::MenuItem *Pesquisar2 = nullptr;

    // Shows the window modally (the query opens at show). OK: the value of column
    // ResultField of the current row (null QVariant for a null value), and every column of
    // that row kept for GetResults. Any other ending: a null QVariant, GetResults unchanged.
    // The query is closed in both cases. Throws std::out_of_range when ResultField is not a
    // column of the statement.
    QVariant Open();
    // Open for callers that reach the window through Qt's meta-object system only (the demo
    // host): errors go to the application's error handling and give a null QVariant.
    Q_INVOKABLE QVariant openLookup();
    // The value of the index-th column (1-based) of the last confirmed row; a null QVariant
    // outside the columns.
    Q_INVOKABLE QVariant GetResults(int index) const;

    void FormShow(QObject *Sender);
    void B_PesquisaClick(QObject *Sender);
    void B_OKClick(QObject *Sender);
    void B_CancelaClick(QObject *Sender);
    void DBGrid1DblClick(QObject *Sender);
    void DBGrid1TitleClick(QObject *Sender, nemra::widgets::DBGridColumn *Column);
    void OK1Click(QObject *Sender);
    void Cancela1Click(QObject *Sender);
    void Pesquisar1Click(QObject *Sender);
    void Pesquisar2Click(QObject *Sender);

private:
    // Sets the WordSearch parameter from the word and the match mode.
    void setWordSearchParam();

    QVariantList Results;
    lookup::MenuShortcuts *m_shortcuts = nullptr;
};

// Sorts a grid's query by the clicked column: ascending, or descending when this routine
// sorted that column ascending last time. Keeps the statement's WHERE part and its parameter
// values. A grid without a query is left alone. When the sorted statement fails, the message
// "Erro no filtro!" is shown, the previous statement is opened again and the action ends
// silently. The hourglass shows meanwhile.
void OrdenaGridPorColuna(nemra::widgets::DBGrid *Grid, nemra::widgets::DBGridColumn *Column);

// The module-wide instance.
extern TF_PesquisaGlobal *F_PesquisaGlobal;
