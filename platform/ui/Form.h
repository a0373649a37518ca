#pragma once
#include <QDialog>

class QEventLoop;

#include "ui/Events.h"
#include "ui/ModalResult.h"

namespace nemra::ui {

// Base of every window of the module: a QDialog, so it can run modally or modeless.
//
// objectName is the window's instance name ("F_Erro"); components are children with
// their own names. Events (each run through dispatch(), so their errors reach the
// exception hook):
// - OnCreate: once, after construction and component set-up; run by doCreate(), which
//   Application::createForm() calls. Code that constructs a form itself calls
//   doCreate() after the constructor.
// - OnShow: each time the form becomes visible.
// - OnClose: when the form is closed (close(), the window's close button, or the end
//   of a modal run); the handler may change the CloseAction (None keeps it open).
// - OnDestroy: just before the form is destroyed by its owner, by release(),
//   by destroyNow() or by Application::freeAndNil(). A plain `delete` skips it: by the
//   time the base destructor runs, the derived parts the handler would use are gone.
//   Owned forms (child forms) get their OnDestroy after their owner's.
// - OnKeyPress (with keyPreview on): the form sees each typed character before the
//   control that has the focus; clearing the key keeps it from the control, replacing
//   it sends the control the new character. Shortcuts of menus run before, as keys
//   that a shortcut takes never become typed characters. Tab is never previewed.
//
// Esc does not close a form unless closeOnEscape is on (forms bind Esc through a
// popup-menu shortcut instead); Enter never presses a default button.
class Form : public QDialog
{
    Q_OBJECT
public:
    explicit Form(QWidget *parent = nullptr);
    ~Form() override;

    QString caption() const { return windowTitle(); }
    void setCaption(const QString &caption) { setWindowTitle(caption); }

    // ---- events
    NotifyEvent onCreate() const { return m_onCreate; }
    void setOnCreate(NotifyEvent handler) { m_onCreate = std::move(handler); }
    NotifyEvent onShow() const { return m_onShow; }
    void setOnShow(NotifyEvent handler) { m_onShow = std::move(handler); }
    CloseEvent onClose() const { return m_onClose; }
    void setOnClose(CloseEvent handler) { m_onClose = std::move(handler); }
    NotifyEvent onDestroy() const { return m_onDestroy; }
    void setOnDestroy(NotifyEvent handler) { m_onDestroy = std::move(handler); }
    KeyPressEvent onKeyPress() const { return m_onKeyPress; }
    void setOnKeyPress(KeyPressEvent handler) { m_onKeyPress = std::move(handler); }

    bool keyPreview() const { return m_keyPreview; }
    void setKeyPreview(bool on) { m_keyPreview = on; }
    bool closeOnEscape() const { return m_closeOnEscape; }
    void setCloseOnEscape(bool on) { m_closeOnEscape = on; }

    // Runs OnCreate once (later calls do nothing).
    void doCreate();
    bool created() const { return m_created; }

    // ---- modal runs
    // Shows the form modally and returns its modal result when the run ends. Setting a
    // modal result other than None ends the run (also from OnShow, before the run's loop
    // has started); closing the form gives Cancel.
    // Throws std::logic_error when the form is already visible.
    ModalResult showModal();
    bool inModalRun() const { return m_inModal; }
    ModalResult modalResult() const { return m_modalResult; }
    void setModalResult(ModalResult result);

    // ---- destruction
    // Deferred destruction: the form is destroyed once control is back in the event loop
    // that dispatched the current event; inside its own modal run, only after the run has
    // ended and showModal() has returned. Safe to call from the form's own handlers.
    void release();
    bool releasePending() const { return m_releasePending; }
    // Runs OnDestroy (and that of the owned forms) and deletes the form at once.
    void destroyNow();
    // Runs OnDestroy of this form, then of the forms it owns; each runs once. The
    // owners call it before deleting.
    void beforeDestruction();

    // ---- focus
    // The control that has (or last had) the focus inside this window, or nullptr.
    QWidget *activeControl() const;
    // Moves the focus to the next (or previous) control in tab order after `current`
    // (the active control when nullptr); with checkTabStop only controls that take the
    // focus by Tab count. Returns the control that got the focus, or nullptr.
    QWidget *selectNext(QWidget *current = nullptr, bool forward = true, bool checkTabStop = true);
    // The window itself takes the focus from the focused control; that control's exit
    // handling (its focus-out event) runs before this returns.
    void takeFocus();

    // Ends a modal run like setModalResult (Accepted -> Ok, Rejected -> Cancel).
    void done(int result) override;
    // Hiding the form also ends its modal run.
    void setVisible(bool visible) override;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool event(QEvent *event) override;

private:
    friend class KeyPreviewFilter;
    // Runs OnClose; returns the action (None when the handler failed).
    CloseAction runOnClose();
    void endModal(ModalResult result);

    NotifyEvent m_onCreate;
    NotifyEvent m_onShow;
    CloseEvent m_onClose;
    NotifyEvent m_onDestroy;
    KeyPressEvent m_onKeyPress;
    bool m_keyPreview = false;
    bool m_closeOnEscape = false;
    bool m_created = false;
    bool m_destroying = false;
    bool m_inModal = false;
    bool m_closingModal = false;
    bool m_releasePending = false;
    bool m_freeAfterModal = false;
    ModalResult m_modalResult = ModalResult::None;
    QEventLoop *m_loop = nullptr;
};

} // namespace nemra::ui
