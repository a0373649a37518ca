#include "TF_PesquisaGlobal5Report.h"

TF_PesquisaGlobal5Report *F_PesquisaGlobal5Report = nullptr;

TF_PesquisaGlobal5Report::TF_PesquisaGlobal5Report(QWidget *parent)
    : nemra::ui::Form(parent)
{
    setObjectName(QStringLiteral("F_PesquisaGlobal5Report"));
    setCaption(QStringLiteral("Pesquisa "));
}
