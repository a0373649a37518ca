#include "TF_PesquisaGlobal5.h"

TF_PesquisaGlobal5 *F_PesquisaGlobal5 = nullptr;

TF_PesquisaGlobal5::TF_PesquisaGlobal5(QWidget *parent)
    : nemra::ui::Form(parent)
{
    setObjectName(QStringLiteral("F_PesquisaGlobal5"));
    setCaption(QStringLiteral("Pesquisa "));
}
