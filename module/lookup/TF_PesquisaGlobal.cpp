#include "TF_PesquisaGlobal.h"

TF_PesquisaGlobal *F_PesquisaGlobal = nullptr;

TF_PesquisaGlobal::TF_PesquisaGlobal(QWidget *parent)
    : nemra::ui::Form(parent)
{
    setObjectName(QStringLiteral("F_PesquisaGlobal"));
    setCaption(QStringLiteral("Pesquisa "));
}
