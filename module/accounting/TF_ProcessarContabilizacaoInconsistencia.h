#pragma once
// The list of accounting inconsistencies, shown by the error window when the server's
// online accounting refuses an operation. For now the window with its name, base and
// caption; its list and report come later.
#include "forms/TF_Single_Form5.h"

class TF_ProcessarContabilizacaoInconsistencia : public TF_Single_Form5
{
    Q_OBJECT
public:
    explicit TF_ProcessarContabilizacaoInconsistencia(QWidget *parent = nullptr);
};

// The window while the error window uses it; null otherwise.
extern TF_ProcessarContabilizacaoInconsistencia *F_ProcessarContabilizacaoInconsistencia;
