#pragma once
// Base of the module's ordinary windows: TF_Global_Form5 plus the close button B_Sair,
// Esc (PopupMenu3/Sair1, which clicks B_Sair) and Enter navigation. Multi-line editors
// keep their Enter.
//
// The handlers are virtual: a derived window overrides the ones its description binds
// and calls the base handler first where the base does something.
#include "forms/TF_Global_Form5.h"

#include <QChar>

namespace nemra::widgets {
class MenuItem;
class PopupMenu;
class SpeedButton;
}

class TF_Single_Form5 : public TF_Global_Form5
{
    Q_OBJECT
public:
    explicit TF_Single_Form5(QWidget *parent = nullptr);

    nemra::widgets::SpeedButton *B_Sair = nullptr;
    nemra::widgets::PopupMenu *PopupMenu3 = nullptr;
    nemra::widgets::MenuItem *Sair1 = nullptr;

    // Processes the application's pending events once.
    virtual void FormCreate(QObject *Sender);
    virtual void FormDestroy(QObject *Sender);
    // Enter navigation.
    virtual void FormKeyPress(QObject *Sender, QChar &Key);
    virtual void FormShow(QObject *Sender);
    // Closes the window.
    virtual void B_SairClick(QObject *Sender);
    // Clicks B_Sair, so Esc closes the window the same way.
    virtual void Sair1Click(QObject *Sender);
};
