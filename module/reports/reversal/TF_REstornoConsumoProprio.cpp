#include "TF_REstornoConsumoProprio.h"

TF_REstornoConsumoProprio *F_REstornoConsumoProprio = nullptr;

TF_REstornoConsumoProprio::TF_REstornoConsumoProprio(QWidget *parent)
    : TF_Print_Form(parent)
{
    setObjectName(QStringLiteral("F_REstornoConsumoProprio"));
    setCaption(QStringLiteral("Relatório de Estornos"));
}
