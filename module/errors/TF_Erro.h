#pragma once
// The error window, target of the module's exception hook (installed by DBSync).
//
// Translate decides by the error's message:
// - "CTB_ONLINE" in it (letter case as written): the server's online accounting refused an
//   operation. The server records its findings (grava_inconsistencia), the inconsistency
//   window lists them when there are any, and the record is cleared again (zera_inconsistencia
//   and DELETE), also when the window could not be created or listed. No box is shown.
// - anything else: the server's nemra.pkg_erro.mensagem_erro turns the raw message into the
//   user's text, which this borderless box shows modally; the raw message is kept for
//   "Copiar informações técnicas".
//
// Nothing is lost and nothing is silent:
// - when the translation itself fails (connection gone, the function raises), the raw
//   message is shown in a plain error box that says the translation was not available;
// - an error handed to Translate while it is already handling one (the box or the
//   inconsistency window is up) is shown at once in a plain error box;
// - when the accounting path fails (recording, creating or listing the window, clearing),
//   that failure is reported like any other error: translated and shown in this box.
#include "ui/Form.h"

#include <exception>

class QLabel;
class QPlainTextEdit;

namespace nemra::widgets {
class MenuItem;
class PopupMenu;
class SpeedButton;
}

class TF_Erro : public nemra::ui::Form
{
    Q_OBJECT
public:
    explicit TF_Erro(QWidget *parent = nullptr);

    QLabel *Image1 = nullptr;
    QLabel *Image2 = nullptr;
    QPlainTextEdit *Memo1 = nullptr;
    nemra::widgets::SpeedButton *SpeedButton1 = nullptr;
    nemra::widgets::PopupMenu *PopupMenu1 = nullptr;
    nemra::widgets::MenuItem *Copiarinformaestcnicas1 = nullptr;
    nemra::widgets::MenuItem *Fechar1 = nullptr;

    // The raw message of the last error shown.
    QString sMensagemTecnica;

    // The exception hook: `Sender` is where the error arose (not used).
    void Translate(QObject *Sender, const std::exception &E);
    // Ends the modal run with OK (the button and "Fechar", Enter).
    void SpeedButton1Click(QObject *Sender);
    // Puts the shown text and the raw message on the clipboard, five lines, CR LF each.
    void Copiarinformaestcnicas1Click(QObject *Sender);

    // The text of the plain box shown when the translation is not available.
    static QString untranslatedText(const QString &rawMessage, const QString &lookupFailure);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void showTranslated(const QString &message);
    void processAccountingFailure();
    void showPlain(const QString &text);

    bool m_handling = false;
    QString m_shownText;
};

// The module-wide instance (null before start-up and after LibExit).
extern TF_Erro *F_Erro;
