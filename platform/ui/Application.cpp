/*
 * Runs the module-wide services of a user interface: one QApplication, a list of owned objects, a
 * hidden window and the route errors take to the user. Both static handleException overloads end
 * in handle() on the live instance, which calls the hook or falls back to the default error box;
 * without an instance they go straight to that box. Owned objects are held through QPointer, so
 * one destroyed elsewhere simply reads as null and is not deleted twice.
 */
#include "ui/Application.h"

#include "ui/Form.h"
#include "ui/MessageService.h"
#include "ui/Services.h"
#include "ui/SilentAbort.h"

#include <QApplication>
#include <QtDebug>

#include <atomic>
#include <cstdlib>
#include <stdexcept>

namespace nemra::ui {

Application *Application::s_instance = nullptr;

namespace {

std::atomic<bool> s_processExiting{false};

void noteProcessExit()
{
    s_processExiting = true;
}

} // namespace

bool Application::processExiting()
{
    return s_processExiting;
}

Application::Application()
{
    if (s_instance)
        throw std::logic_error("nemra::ui::Application already exists");
    // Registered from this library, which stays loaded for the life of the process: the
    // handler runs at exit() only, never when a module that uses it is unloaded.
    static const bool exitNoted = (std::atexit(noteProcessExit), true);
    Q_UNUSED(exitNoted);
    // QApplication keeps referring to argc and argv, so they live in members and are filled in
    // before it is made.
    m_argv[0] = m_arg0.data();
    ensureQApplication();
    // Set last: if ensureQApplication() throws, no half-built object is left as the instance.
    s_instance = this;
}

Application::~Application()
{
    // Cleared first, so errors raised while the owned objects go reach the default error box and
    // not this object's hook.
    s_instance = nullptr;
    m_hook = nullptr;
    m_hookGuard.clear();
    m_hookGuarded = false;
    // Reverse order of creation: later objects may use earlier ones while they go.
    while (!m_owned.empty()) {
        QPointer<QObject> object = m_owned.back();
        // Removed before it is destroyed, so code running in its destruction sees a list without
        // it. The loop rereads the list each time, which also covers objects adopted meanwhile.
        m_owned.pop_back();
        if (object)
            destroyObject(object.data());
    }
    // Widgets must be gone before the QApplication is.
    m_hiddenWindow.reset();
    m_ownedApp.reset();
}

Application *Application::instance()
{
    return s_instance;
}

bool Application::ensureQApplication()
{
    QCoreApplication *existing = QCoreApplication::instance();
    if (existing) {
        if (!qobject_cast<QApplication *>(existing))
            throw std::runtime_error("the process has a QCoreApplication without widgets");
        return false;
    }
    m_ownedApp = std::make_unique<QApplication>(m_argc, m_argv.data());
    return true;
}

QWidget *Application::hiddenWindow()
{
    if (!m_hiddenWindow) {
        m_hiddenWindow = std::make_unique<QWidget>(nullptr, Qt::Window);
        m_hiddenWindow->setObjectName(QStringLiteral("HiddenWindow"));
        m_hiddenWindow->setAttribute(Qt::WA_DontShowOnScreen);
    }
    return m_hiddenWindow.get();
}

void Application::own(QObject *object)
{
    // Adopting an object twice keeps its first place in the destruction order.
    if (!object || owns(object))
        return;
    // Forget the slots of objects destroyed early, so the list does not grow forever.
    std::erase_if(m_owned, [](const QPointer<QObject> &p) { return p.isNull(); });
    m_owned.emplace_back(object);
}

bool Application::owns(const QObject *object) const
{
    for (const auto &p : m_owned) {
        if (p.data() == object)
            return true;
    }
    return false;
}

void Application::destroyObject(QObject *object)
{
    if (!object)
        return;
    if (auto *form = qobject_cast<Form *>(object)) {
        form->destroyNow();
        return;
    }
    delete object;
}

ModalResult Application::runModal(Form *form)
{
    return form->showModal();
}

void Application::release(Form *form)
{
    if (form)
        form->release();
}

void Application::setOnException(ExceptionHook hook, QObject *guard)
{
    m_hook = std::move(hook);
    m_hookGuard = guard;
    // A null m_hookGuard alone could mean either no guard or a destroyed one; this flag tells them
    // apart, and hasOnException() drops the hook only in the second case.
    m_hookGuarded = guard != nullptr;
}

bool Application::hasOnException() const
{
    return m_hook && (!m_hookGuarded || m_hookGuard);
}

void Application::handleException(QObject *sender, const std::exception &error) noexcept
{
    // Hand the hook the very object that was thrown when we are inside its catch block
    // (keeps its type); otherwise a copy of its message.
    std::exception_ptr current = std::current_exception();
    if (current) {
        try {
            std::rethrow_exception(current);
        } catch (const std::exception &e) {
            // Addresses are compared because the exception being caught may be a different one
            // from the error passed in; in that case only the message is carried on.
            if (&e == &error) {
                handleException(sender, current);
                return;
            }
        } catch (...) {
        }
    }
    // Tested here because the runtime_error made below would no longer be recognised as a
    // SilentAbort.
    if (dynamic_cast<const SilentAbort *>(&error))
        return;
    try {
        handleException(sender, std::make_exception_ptr(std::runtime_error(error.what())));
    } catch (...) {
        showDefaultError(QString::fromUtf8(error.what()));
    }
}

void Application::handleException(QObject *sender, std::exception_ptr error) noexcept
{
    if (!error || isSilentAbort(error))
        return;
    if (s_instance)
        s_instance->handle(sender, error);
    else
        showDefaultError(messageOf(error));
}

// Calls the hook for one error at a time. An error that arrives while the hook runs, for instance
// from its own modal box, finds m_hookDepth at 1 and goes to the default box. Everything the hook
// throws is caught here, so the depth is always counted back down.
void Application::handle(QObject *sender, std::exception_ptr error) noexcept
{
    if (!hasOnException() || m_hookDepth > 0) {
        showDefaultError(messageOf(error));
        return;
    }
    ++m_hookDepth;
    // Keep a copy: the hook may replace itself while it runs.
    ExceptionHook hook = m_hook;
    try {
        try {
            std::rethrow_exception(error);
        } catch (const std::exception &e) {
            hook(sender, e);
        } catch (...) {
            // Hooks take a std::exception, so anything else thrown is wrapped with its message
            // text.
            const std::runtime_error unknown(messageOf(error).toStdString());
            hook(sender, unknown);
        }
    } catch (const SilentAbort &) {
    } catch (...) {
        const QString failure = messageOf(std::current_exception());
        showDefaultError(messageOf(error) + QStringLiteral("\n\n") + failure);
    }
    --m_hookDepth;
}

void Application::showDefaultError(const QString &message) noexcept
{
    try {
        QString caption = s_instance ? s_instance->title() : QString();
        if (caption.isEmpty())
            caption = QGuiApplication::applicationDisplayName();
        services().message().show(message, caption, MessageIcon::Error, MessageButton::Ok);
    } catch (...) {
        // Last resort: the function is noexcept, so a failure to show the box is logged and goes
        // no further.
        qWarning().noquote() << "nemra: could not show an error:" << message;
    }
}

} // namespace nemra::ui
