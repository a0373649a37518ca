/*
 * Adds a close button, an Escape menu entry and the standard event hooks to the TF_Global_Form5
 * base. Button and menu meet in B_SairClick, which closes the window, while the create, destroy,
 * key and show events are routed to methods of this class.
 */
#include "TF_Single_Form5.h"

#include "forms/FormStyle.h"

#include "widgets/MenuItem.h"
#include "widgets/PopupMenu.h"
#include "widgets/SpeedButton.h"

#include <QCoreApplication>
#include <QToolBar>

TF_Single_Form5::TF_Single_Form5(QWidget *parent)
    : TF_Global_Form5(parent)
{
    setObjectName(QStringLiteral("F_Single_Form5"));
    forms::applyBorderIcons(this, true);
    forms::applyWindowFont(this, Qt::black);
    forms::setClientSize(this, forms::Border::Sizeable, 398, 210);
    setKeyPreview(true);

    // ToolBar1 already exists here because the base constructor has run.
    B_Sair = new nemra::widgets::SpeedButton(QStringLiteral("B_Sair"), QStringLiteral("&Sair"), ToolBar1);
    B_Sair->setHint(QStringLiteral("Fechar a tela"));
    forms::styleSpeedButton(B_Sair, 65, 26);
    B_Sair->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    B_Sair->setOnClick([this](QObject *sender) { B_SairClick(sender); });
    ToolBar1->addWidget(B_Sair);

    PopupMenu3 = new nemra::widgets::PopupMenu(QStringLiteral("PopupMenu3"), this);
    Sair1 = PopupMenu3->addItem(QStringLiteral("Sair1"), QStringLiteral("&Sair"), QKeySequence(Qt::Key_Escape),
                                [this](QObject *sender) { Sair1Click(sender); });
    PopupMenu3->attachTo(this);

    setOnCreate([this](QObject *sender) { FormCreate(sender); });
    setOnDestroy([this](QObject *sender) { FormDestroy(sender); });
    setOnKeyPress([this](QObject *sender, QChar &key) { FormKeyPress(sender, key); });
    setOnShow([this](QObject *sender) { FormShow(sender); });
}

void TF_Single_Form5::FormCreate(QObject *)
{
    // Events already queued are handled at this point, so their handlers can run before creation
    // has finished.
    QCoreApplication::processEvents();
}

void TF_Single_Form5::FormDestroy(QObject *)
{
}

void TF_Single_Form5::FormKeyPress(QObject *, QChar &Key)
{
    // TF_Print_Form passes false here, so Enter is not handled identically in the two bases.
    forms::enterNavigation(this, Key, true);
}

void TF_Single_Form5::FormShow(QObject *)
{
}

void TF_Single_Form5::B_SairClick(QObject *)
{
    close();
}

// Pressing the button keeps Escape and the mouse on one path.
void TF_Single_Form5::Sair1Click(QObject *)
{
    B_Sair->click();
}
