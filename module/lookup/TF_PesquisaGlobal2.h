#pragma once
// A search window over a caller's statement (one instance, made at load, reused).
// For now the window with its name and caption; the search itself comes later.
#include "ui/Form.h"

class TF_PesquisaGlobal2 : public nemra::ui::Form
{
    Q_OBJECT
public:
    explicit TF_PesquisaGlobal2(QWidget *parent = nullptr);
};

// The module-wide instance.
extern TF_PesquisaGlobal2 *F_PesquisaGlobal2;
