#pragma once
#include "ui/Events.h"
#include "ui/ModalResult.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <array>
#include <exception>
#include <memory>
#include <type_traits>
#include <vector>

class QApplication;

namespace nemra::ui {

class Form;

// The module's application object (one per module, not the QApplication): owns the
// module-wide objects, runs modal loops, releases windows later and holds the exception
// hook that receives every error escaping an event handler.
//
// Create it on the user-interface thread before any window. If the process has no
// QApplication yet it creates one (and destroys it with itself); inside a host that
// already has one it uses that one.
class Application : public QObject
{
    Q_OBJECT
public:
    Application();
    ~Application() override;

    // The live Application, or nullptr.
    static Application *instance();

    // True once exit() has started running its handlers (set by a handler registered when
    // the first Application is made). Library destructors run after those handlers, when
    // Qt's own globals are already gone: a module unloaded that late must not delete
    // widgets or a QApplication; the process is ending anyway.
    static bool processExiting();
    // Forgets the QApplication this object created without deleting it (see above).
    void abandonQApplication() { (void)m_ownedApp.release(); }

    // Makes sure a QApplication exists; returns true when this call created it.
    // Throws std::runtime_error when the process has a core-only application object.
    bool ensureQApplication();
    bool ownsQApplication() const { return m_ownedApp != nullptr; }

    // Title of the default error box.
    QString title() const { return m_title; }
    void setTitle(const QString &title) { m_title = title; }

    // The hidden top-level window, created on first request and never shown.
    QWidget *hiddenWindow();
    bool hasHiddenWindow() const { return m_hiddenWindow != nullptr; }
    WId handle() { return hiddenWindow()->winId(); }

    // ---- ownership
    // Objects owned here are destroyed with the Application in reverse order of
    // adoption, unless they were destroyed before (then they are simply forgotten).
    void own(QObject *object);
    bool owns(const QObject *object) const;
    // Constructs a T with its default constructor, owns it, stores it in `ref`, then runs
    // its creation handlers (T::doCreate() when T has one; for a Form that is OnCreate,
    // whose errors go to the exception hook). `ref` is assigned before the creation
    // handlers run, so they can already reach the object through it. If the constructor
    // throws, `ref` is set to nullptr and the exception propagates.
    template <class T>
    T *createForm(T *&ref);
    // Clears `ref` first, then destroys the object (a Form's OnDestroy runs first).
    template <class T>
    void freeAndNil(T *&ref);
    // Destroys an object now; for a Form its OnDestroy runs first.
    static void destroyObject(QObject *object);

    // ---- modal runs and deferred release (shortcuts to Form)
    ModalResult runModal(Form *form);
    void release(Form *form);

    // ---- error handling
    // The hook receives every error escaping an event handler. With a `guard`, the hook
    // is forgotten as soon as the guard object is destroyed (so it can never call into a
    // destroyed window). An empty hook restores the default error box.
    void setOnException(ExceptionHook hook, QObject *guard = nullptr);
    bool hasOnException() const;

    // Handles an error that escaped an event handler; never throws.
    // - SilentAbort: dropped.
    // - a hook is set: the hook gets it. An error thrown by the hook itself is shown in
    //   the default error box (the original message followed by the hook's), never
    //   handed to the hook again.
    // - while the hook is already running (an error raised inside its own modal box or
    //   a window it runs): shown at once in the default error box, so the hook is never
    //   re-entered and nothing waits unseen behind its modal loop.
    // - no hook: the default error box.
    // Works without an Application too (then always the default error box).
    static void handleException(QObject *sender, const std::exception &error) noexcept;
    static void handleException(QObject *sender, std::exception_ptr error) noexcept;

    // The default error box: the message in an error box with an OK button, through the
    // message service.
    static void showDefaultError(const QString &message) noexcept;

private:
    void handle(QObject *sender, std::exception_ptr error) noexcept;

    QString m_title;
    std::vector<QPointer<QObject>> m_owned;
    std::unique_ptr<QWidget> m_hiddenWindow;

    ExceptionHook m_hook;
    QPointer<QObject> m_hookGuard;
    bool m_hookGuarded = false;
    int m_hookDepth = 0;

    // argc/argv must outlive the QApplication made from them.
    int m_argc = 1;
    std::array<char, 6> m_arg0{{'n', 'e', 'm', 'r', 'a', '\0'}};
    std::array<char *, 2> m_argv{{nullptr, nullptr}};
    std::unique_ptr<QApplication> m_ownedApp;

    static Application *s_instance;
};

namespace detail {
template <class T>
concept HasDoCreate = requires(T &t) { t.doCreate(); };
}

template <class T>
T *Application::createForm(T *&ref)
{
    static_assert(std::is_base_of_v<QObject, T>, "createForm makes QObjects");
    T *object = nullptr;
    try {
        object = new T();
    } catch (...) {
        ref = nullptr;
        throw;
    }
    own(object);
    ref = object;
    if constexpr (detail::HasDoCreate<T>)
        object->doCreate();
    return object;
}

template <class T>
void Application::freeAndNil(T *&ref)
{
    T *object = ref;
    ref = nullptr;
    destroyObject(object);
}

} // namespace nemra::ui
