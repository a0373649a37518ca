#pragma once
// A search window over a caller's statement (one instance, made at load, reused).
// For now the window with its name and caption; the search itself comes later.
#include "ui/Form.h"

class TF_PesquisaGlobal5 : public nemra::ui::Form
{
    Q_OBJECT
public:
    explicit TF_PesquisaGlobal5(QWidget *parent = nullptr);
};

// The module-wide instance.
extern TF_PesquisaGlobal5 *F_PesquisaGlobal5;
