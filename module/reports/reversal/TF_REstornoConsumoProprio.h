#pragma once
// The reversal report window. For now the window with its name, base and caption, so that
// Ex_F_REstornoConsumoProprio works end to end; its controls, statements and reports come
// with the report itself (module/reports/reversal), which replaces this file.
#include "forms/TF_Print_Form.h"

class TF_REstornoConsumoProprio : public TF_Print_Form
{
    Q_OBJECT
public:
    explicit TF_REstornoConsumoProprio(QWidget *parent = nullptr);
};

// The window most recently made by Ex_F_REstornoConsumoProprio.
extern TF_REstornoConsumoProprio *F_REstornoConsumoProprio;
