#pragma once
#include <QList>
#include <QObject>

class QEvent;

namespace nemra::ui {

// Lets a Form with keyPreview see typed characters before the focused control.
// One filter on the QApplication serves every form. It previews a key event at its first
// receiver, then delivers it there itself (marked, so the propagation to the parents is
// not previewed again) and stops the outer delivery.
class KeyPreviewFilter : public QObject
{
    Q_OBJECT
public:
    // Installs the filter once per QApplication.
    static void ensureInstalled();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    using QObject::QObject;
    QList<QEvent *> m_delivering;
};

} // namespace nemra::ui
