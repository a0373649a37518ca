#pragma once
// The search window that can return several rows. The caller fills parametrosPesquisa and
// calls Open; the window shows the rows, lets the user narrow them by column, operator and
// word as TF_PesquisaGlobal5 does, optionally by an active or inactive state (the state
// filter, shown when the statement has an active column), and with multiple choice lets the
// user tick rows. One instance, made at load; it outlives LibExit until the unload. The
// parameters are reset after every lookup, so each caller sets them afresh.
//
// What the statement must look like: with multiple choice its first column is SEL (0 or 1,
// the row's first mark); the active column, when used, is its last one; besides those it has
// at most nine columns.
#include "lookup/pgStyle.h"

#include "ui/Form.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include <memory>

class QCheckBox;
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

// The settings of one lookup; the values given here are the ones after a reset.
struct TParametrosPesquisa
{
    // The caller's statement: a complete SELECT without a trailing semicolon.
    QString Sql;
    // The column whose values are returned, counted from 1 without SEL.
    QVariant ResultField = 1;
    // The column (1-based) and the operator (1-based; 3 is "Contendo") preselected.
    QVariant DefaultField = 2;
    QVariant DefaultOperator = 3;
    // Upper-case name of the column that holds 1 for an active row; empty when none.
    QString nomeCampoAtivo;
    // Carried for the caller; this window always shows its search panel.
    pgStyle Style = pgWordSearch;
    bool utilizaMultiplasSelecao = false;
};

class TF_PesquisaGlobal5Report : public nemra::ui::Form
{
    Q_OBJECT
public:
    explicit TF_PesquisaGlobal5Report(QWidget *parent = nullptr);
    ~TF_PesquisaGlobal5Report() override;

    TParametrosPesquisa parametrosPesquisa;

    // 1 once a lookup has run (the word box then takes the focus at show).
    int Tag = 0;

    nemra::db::Query *Query = nullptr;
    nemra::widgets::DBGrid *cxGrid1 = nullptr;
    // The 11 grid columns: the tick column, nine for the statement, the hidden active state.
    nemra::widgets::DBGridColumn *grdColunSelecionado = nullptr;
    nemra::widgets::DBGridColumn *cxGrid1DBTableView1Column2 = nullptr;
    nemra::widgets::DBGridColumn *cxGrid1DBTableView1Column3 = nullptr;
    nemra::widgets::DBGridColumn *cxGrid1DBTableView1Column4 = nullptr;
    nemra::widgets::DBGridColumn *cxGrid1DBTableView1Column5 = nullptr;
    nemra::widgets::DBGridColumn *cxGrid1DBTableView1Column6 = nullptr;
    nemra::widgets::DBGridColumn *cxGrid1DBTableView1Column7 = nullptr;
    nemra::widgets::DBGridColumn *cxGrid1DBTableView1Column8 = nullptr;
    nemra::widgets::DBGridColumn *cxGrid1DBTableView1Column9 = nullptr;
    nemra::widgets::DBGridColumn *cxGrid1DBTableView1Column10 = nullptr;
    nemra::widgets::DBGridColumn *grdAtivo = nullptr;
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
    QFrame *pnlAtivo = nullptr;
    QCheckBox *chkAtivos = nullptr;
    QCheckBox *chkInativos = nullptr;
    QFrame *Panel3 = nullptr;
    QRadioButton *RadioMaiuscula = nullptr;
    QRadioButton *RadioMinuscula = nullptr;
    QRadioButton *RadioIdentico = nullptr;
    QFrame *pnlMultiplasSelecao = nullptr;
    nemra::widgets::SpeedButton *b_SelecionarTodos = nullptr;
    nemra::widgets::SpeedButton *b_DesmarcarTodos = nullptr;
    nemra::widgets::SpeedButton *b_InverterSelecao = nullptr;
    nemra::widgets::PopupMenu *PopupMenu1 = nullptr;
    nemra::widgets::MenuItem *Pesquisar1 = nullptr;
    QAction *N1 = nullptr;
    nemra::widgets::MenuItem *OK1 = nullptr;
    nemra::widgets::MenuItem *Cancela1 = nullptr;
    nemra::widgets::PopupMenu *PopupMenu2 = nullptr;
    nemra::widgets::MenuItem *Localizar1 = nullptr;

    // Runs the lookup that parametrosPesquisa describes and returns the chosen values as
    // text, in a new list the caller owns: with multiple choice the ticked rows in row order
    // (an empty list when none is ticked; the one row, ticked or not, when the result has
    // exactly one), otherwise the current row. nullptr when the user cancels.
    // Never throws: an error (a statement the database refuses, more columns than the grid
    // has, no SEL column with multiple choice) goes to the application's error handling
    // (the exception hook), the parameters are reset and the result is nullptr; a list is
    // never returned half filled.
    std::unique_ptr<QStringList> Open();
    // Open for callers that reach the window through Qt's meta-object system only (the demo
    // host): the parameters by field name (missing ones keep their value, Style as its
    // ordinal); the result is a null QVariant for nullptr, else the list.
    Q_INVOKABLE QVariant openLookup(const QVariantMap &parametros);

    // The comparison part of a WHERE line (as TF_PesquisaGlobal5's).
    QString Predicado(const QString &operador, const QString &valor) const;

    void FormCreate(QObject *Sender);
    void FormShow(QObject *Sender);
    void FormCloseQuery(QObject *Sender, nemra::ui::CloseAction &Action);
    void B_OKClick(QObject *Sender);
    void B_CancelaClick(QObject *Sender);
    void B_LocalizaClick(QObject *Sender);
    void Pesquisar1Click(QObject *Sender);
    void Localizar1Click(QObject *Sender);
    void OK1Click(QObject *Sender);
    void Cancela1Click(QObject *Sender);
    void Word_SearchChange(QObject *Sender);
    void Word_SearchKeyDown(QObject *Sender, int &Key, Qt::KeyboardModifiers Shift);
    void chkAtivosClick(QObject *Sender);
    void chkInativosClick(QObject *Sender);
    void b_SelecionarTodosClick(QObject *Sender);
    void b_DesmarcarTodosClick(QObject *Sender);
    void b_InverterSelecaoClick(QObject *Sender);
    void cxGrid1DBTableView1DblClick(QObject *Sender);

    // The colours of a data cell: white on navy (10, 36, 106) for the selected row; else black
    // for an active row or without the state filter, red for an inactive one.
    QColor cellTextColour(int row, bool selected) const;

private:
    std::unique_ptr<QStringList> run();
    // The caller's statement as "SELECT T.*  FROM (" Sql ") T" with the two marker lines,
    // opened.
    void MontarSqlBase();
    void setBaseSql();
    void LimparParametros();
    // Sets SEL of every row: to 1, to 0, or flipped.
    enum class Mark { All, None, Invert };
    void markRows(Mark mark);
    void keepTickColumnNarrow();

    QList<nemra::widgets::DBGridColumn *> m_columns;
    bool m_settingStateBoxes = false;
    lookup::MenuShortcuts *m_shortcuts = nullptr;
};

// The module-wide instance.
extern TF_PesquisaGlobal5Report *F_PesquisaGlobal5Report;
