#include "TF_ProcessarContabilizacaoInconsistencia.h"

#include "forms/FormStyle.h"

TF_ProcessarContabilizacaoInconsistencia *F_ProcessarContabilizacaoInconsistencia = nullptr;

TF_ProcessarContabilizacaoInconsistencia::TF_ProcessarContabilizacaoInconsistencia(QWidget *parent)
    : TF_Single_Form5(parent)
{
    setObjectName(QStringLiteral("F_ProcessarContabilizacaoInconsistencia"));
    setCaption(QStringLiteral("Inconsistências Contábeis"));
    forms::applyBorderIcons(this, true, true);
    forms::setClientSize(this, forms::Border::Sizeable, 885, 560);
}
