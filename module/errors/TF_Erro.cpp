#include "TF_Erro.h"

#include "ui/MessageService.h"
#include "ui/Services.h"

TF_Erro *F_Erro = nullptr;

TF_Erro::TF_Erro(QWidget *parent)
    : nemra::ui::Form(parent)
{
    setObjectName(QStringLiteral("F_Erro"));
    setCaption(QStringLiteral("Mensagem"));
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setFixedSize(479, 208);
}

void TF_Erro::Translate(QObject *, const std::exception &E)
{
    sMensagemTecnica = QString::fromUtf8(E.what());
    nemra::ui::services().message().show(sMensagemTecnica, caption(), nemra::ui::MessageIcon::Error,
                                         nemra::ui::MessageButton::Ok);
}
