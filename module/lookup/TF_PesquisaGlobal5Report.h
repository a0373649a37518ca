#pragma once
// The multi-select search window (one instance, made at load; it outlives LibExit until the unload).
// For now the window with its name and caption; the search itself comes later.
#include "ui/Form.h"

class TF_PesquisaGlobal5Report : public nemra::ui::Form
{
    Q_OBJECT
public:
    explicit TF_PesquisaGlobal5Report(QWidget *parent = nullptr);
};

// The module-wide instance.
extern TF_PesquisaGlobal5Report *F_PesquisaGlobal5Report;
