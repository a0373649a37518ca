#pragma once
// The visual base of the module's windows: the white tool-bar strip and a client area
// below it. No behaviour of its own.
#include "ui/Form.h"

class QFrame;
class QToolBar;

class TF_Global_Form5 : public nemra::ui::Form
{
    Q_OBJECT
public:
    explicit TF_Global_Form5(QWidget *parent = nullptr);

    QWidget *Panel_ToolBar = nullptr;
    QWidget *Panel_TopToolBar = nullptr;
    QToolBar *ToolBar1 = nullptr;
    QWidget *Panel_Separator_1 = nullptr;
    QFrame *Bevel_Panel = nullptr;

    // Where derived windows put their controls (under the strip, filling the window).
    QWidget *clientArea() const { return m_clientArea; }

private:
    QWidget *m_clientArea = nullptr;
};
