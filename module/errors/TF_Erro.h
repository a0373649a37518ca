#pragma once
// The error window, target of the module's exception hook (installed by DBSync).
//
// For now Translate shows the raw message in an error box through the message service,
// so no error is lost; the translation by the server and the window's own look come later.
#include "ui/Form.h"

#include <exception>

class TF_Erro : public nemra::ui::Form
{
    Q_OBJECT
public:
    explicit TF_Erro(QWidget *parent = nullptr);

    // The raw message of the last error shown.
    QString sMensagemTecnica;

    // The exception hook: `Sender` is where the error arose (not used).
    void Translate(QObject *Sender, const std::exception &E);
};

// The module-wide instance (null before start-up and after LibExit).
extern TF_Erro *F_Erro;
