/*
 * Sets up a small fixed-size window: font and white text first, then the shared tool-bar strip,
 * whose parts are kept in members, and a one-pixel separator in the tool bar.
 */
#include "TF_Global_Form5.h"

#include "forms/FormStyle.h"

#include <QToolBar>

TF_Global_Form5::TF_Global_Form5(QWidget *parent)
    : nemra::ui::Form(parent)
{
    setObjectName(QStringLiteral("F_Global_Form5"));
    setCaption(QStringLiteral("<Inserir um Título>"));
    forms::applyWindowFont(this, Qt::white);

    const forms::ToolBarStrip strip = forms::buildToolBarStrip(this);
    Panel_ToolBar = strip.panel;
    Panel_TopToolBar = strip.topStrip;
    ToolBar1 = strip.toolBar;
    Bevel_Panel = strip.bevel;
    m_clientArea = strip.clientArea;
    ToolBar1->setIconSize(QSize(70, 26));

    Panel_Separator_1 = new QWidget(ToolBar1);
    Panel_Separator_1->setObjectName(QStringLiteral("Panel_Separator_1"));
    Panel_Separator_1->setFixedSize(1, 26);
    Panel_Separator_1->setAutoFillBackground(true);
    QPalette p = Panel_Separator_1->palette();
    p.setColor(QPalette::Window, Qt::white);
    Panel_Separator_1->setPalette(p);
    ToolBar1->addWidget(Panel_Separator_1);

    // The size includes the 37-pixel strip, so the client area gets 210 - 37 = 173 pixels of
    // height.
    forms::setClientSize(this, forms::Border::FixedSingle, 398, 210);
}
