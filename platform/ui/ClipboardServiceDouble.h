#pragma once
#include "ui/ClipboardService.h"

#include <QStringList>

namespace nemra::ui {

// Test double of ClipboardService: a private clipboard that keeps every text set.
class ClipboardServiceDouble : public ClipboardService
{
public:
    void setText(const QString &text) override;
    QString text() const override { return m_text; }
    const QStringList &history() const { return m_history; }

private:
    QString m_text;
    QStringList m_history;
};

} // namespace nemra::ui
