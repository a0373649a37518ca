#include "ui/Form.h"

#include "ui/Dispatch.h"
#include "ui/KeyPreviewFilter.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QEventLoop>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QPointer>
#include <QShowEvent>

#include <stdexcept>

namespace nemra::ui {

Form::Form(QWidget *parent)
    : QDialog(parent)
{
    KeyPreviewFilter::ensureInstalled();
}

Form::~Form()
{
    // Deleted inside its own modal run: let showModal() return.
    if (m_loop)
        m_loop->exit();
}

void Form::doCreate()
{
    if (m_created)
        return;
    m_created = true;
    fire(m_onCreate, this);
}

// ---------------------------------------------------------------- modal runs

ModalResult Form::showModal()
{
    if (m_inModal || isVisible())
        throw std::logic_error("Cannot make a visible window modal");
    m_modalResult = ModalResult::None;
    m_freeAfterModal = false;
    m_inModal = true;
    const bool wasShowModal = testAttribute(Qt::WA_ShowModal);
    setAttribute(Qt::WA_ShowModal, true);
    setResult(0);
    QPointer<Form> guard(this);
    // Our own loop rather than QDialog::exec(): OnShow runs inside show() and may end the
    // run there already; exec() would then wait forever for a window that is gone.
    show();
    if (guard && isVisible()) {
        QEventLoop loop;
        m_loop = &loop;
        loop.exec(QEventLoop::DialogExec);
        if (guard)
            m_loop = nullptr;
    }
    if (!guard)
        return ModalResult::Cancel; // destroyed while running
    m_inModal = false;
    setAttribute(Qt::WA_ShowModal, wasShowModal);
    if (isVisible())
        QDialog::setVisible(false);
    ModalResult result = m_modalResult;
    if (result == ModalResult::None)
        result = ModalResult::Cancel; // hidden by other means
    if (m_freeAfterModal || m_releasePending) {
        m_releasePending = true;
        deleteLater();
    }
    return result;
}

void Form::setVisible(bool visible)
{
    QDialog::setVisible(visible);
    if (!visible && m_loop)
        m_loop->exit();
}

void Form::setModalResult(ModalResult result)
{
    m_modalResult = result;
    if (m_inModal && !m_closingModal && result != ModalResult::None)
        endModal(result);
}

void Form::done(int result)
{
    if (!m_inModal || m_closingModal) {
        QDialog::done(result);
        return;
    }
    const ModalResult mr = result == QDialog::Rejected ? ModalResult::Cancel : ModalResult(result);
    m_modalResult = mr;
    endModal(mr);
}

void Form::endModal(ModalResult result)
{
    const CloseAction action = runOnClose();
    if (action == CloseAction::None) {
        m_modalResult = ModalResult::None; // the run goes on
        return;
    }
    if (action == CloseAction::Free)
        m_freeAfterModal = true;
    m_modalResult = result;
    m_closingModal = true;
    QDialog::done(int(result));
    m_closingModal = false;
}

CloseAction Form::runOnClose()
{
    CloseAction action = CloseAction::Hide;
    if (!m_onClose)
        return action;
    const CloseEvent handler = m_onClose;
    if (!dispatch(this, [&] { handler(this, action); }))
        return CloseAction::None; // a failing handler keeps the form open
    return action;
}

// ---------------------------------------------------------------- Qt events

void Form::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Spontaneous shows are the window coming back from minimised: not a new showing.
    if (!event->spontaneous())
        fire(m_onShow, this);
}

void Form::closeEvent(QCloseEvent *event)
{
    if (m_inModal) {
        // The run ends through endModal(), which hides the window itself.
        event->ignore();
        if (!m_closingModal)
            setModalResult(ModalResult::Cancel);
        return;
    }
    const CloseAction action = runOnClose();
    if (action == CloseAction::None) {
        event->ignore();
        return;
    }
    event->accept();
    if (action == CloseAction::Free)
        release();
}

void Form::keyPressEvent(QKeyEvent *event)
{
    const bool plain = !(event->modifiers() & ~Qt::KeypadModifier);
    if (plain && event->key() == Qt::Key_Escape) {
        if (m_closeOnEscape) {
            close();
            event->accept();
        } else {
            event->ignore();
        }
        return;
    }
    // Skip QDialog's handling: no default button on Enter, no reject on Esc.
    QWidget::keyPressEvent(event);
}

bool Form::event(QEvent *event)
{
    if (event->type() == QEvent::DeferredDelete)
        beforeDestruction();
    return QDialog::event(event);
}

// ---------------------------------------------------------------- destruction

void Form::release()
{
    if (m_releasePending)
        return;
    m_releasePending = true;
    // Inside its own modal run the form must outlive showModal(); it schedules the
    // deletion when the run is over.
    if (!m_inModal)
        deleteLater();
}

void Form::destroyNow()
{
    beforeDestruction();
    delete this;
}

void Form::beforeDestruction()
{
    if (m_destroying)
        return;
    m_destroying = true;
    fire(m_onDestroy, this);
    // Owned forms go after their owner (parent first, then its children, depth first).
    const QList<Form *> owned = findChildren<Form *>();
    for (const QPointer<Form> &child : QList<QPointer<Form>>(owned.begin(), owned.end())) {
        if (child)
            child->beforeDestruction();
    }
}

// ---------------------------------------------------------------- focus

QWidget *Form::activeControl() const
{
    QWidget *focused = focusWidget();
    return focused == this ? nullptr : focused;
}

QWidget *Form::selectNext(QWidget *current, bool forward, bool checkTabStop)
{
    if (!current)
        current = activeControl();
    if (!current)
        current = this;
    QWidget *candidate = current;
    for (;;) {
        candidate = forward ? candidate->nextInFocusChain() : candidate->previousInFocusChain();
        if (!candidate || candidate == current)
            return nullptr;
        if (candidate == this || candidate->window() != this)
            continue;
        if (checkTabStop && !(candidate->focusPolicy() & Qt::TabFocus))
            continue;
        if (candidate->focusPolicy() == Qt::NoFocus || candidate->focusProxy())
            continue;
        if (!candidate->isEnabled() || !candidate->isVisibleTo(this))
            continue;
        candidate->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
        return candidate;
    }
}

void Form::takeFocus()
{
    QWidget *current = activeControl();
    if (current && !current->hasFocus()) {
        // The window is not active, so Qt would move the focus without telling the
        // control: run its exit handling ourselves.
        QFocusEvent out(QEvent::FocusOut, Qt::OtherFocusReason);
        QCoreApplication::sendEvent(current, &out);
    }
    setFocus(Qt::OtherFocusReason);
    if (current && current->hasFocus())
        current->clearFocus();
}

} // namespace nemra::ui
