/*
 * Opens the shared library, resolves its entry points and forwards calls to them. load() must come
 * before dbSync() and openReport(), which otherwise throw std::logic_error, while libExit() and
 * unload() do nothing without a library. m_library doubles as the loaded flag, and m_exited limits
 * LibExit to one call per load.
 */
#include "ModuleLoader.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <dlfcn.h>
#include <stdexcept>

ModuleLoader::~ModuleLoader()
{
    // An exception leaving a destructor would terminate the program.
    try {
        unload();
    } catch (...) {
        // Leaving anyway.
    }
}

QString ModuleLoader::defaultPath()
{
    const QDir dir(QCoreApplication::applicationDirPath());
    const QString beside = dir.filePath(QStringLiteral("libestornos.so"));
    if (QFileInfo::exists(beside))
        return beside;
    return QDir::cleanPath(dir.filePath(QStringLiteral("../lib/libestornos.so")));
}

void ModuleLoader::load(const QString &path)
{
    if (m_library)
        throw std::logic_error("the module is already loaded");
    // RTLD_NOW makes unresolved functions fail here instead of at a later call.
    void *library = dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!library)
        throw std::runtime_error(std::string("cannot load the module: ") + dlerror());
    auto find = [library](const char *name) {
        void *symbol = dlsym(library, name);
        if (!symbol) {
            const std::string message = std::string("the module has no entry point ") + name;
            dlclose(library);
            throw std::runtime_error(message);
        }
        return reinterpret_cast<EstornosEntryPoint>(symbol);
    };
    m_dbSync = find(ESTORNOS_DBSYNC);
    m_report = find(ESTORNOS_REPORT);
    m_libExit = find(ESTORNOS_LIBEXIT);
    // Set only after the lookups succeed: find closes the library before it throws, and isLoaded()
    // then stays false.
    m_library = library;
    m_exited = false;
}

void ModuleLoader::dbSync(nemra::db::Handle handle)
{
    if (!m_library)
        throw std::logic_error("the module is not loaded");
    m_dbSync(0, handle, 0);
}

void ModuleLoader::openReport(bool modal)
{
    if (!m_library)
        throw std::logic_error("the module is not loaded");
    m_report(0, modal ? 1 : 0, 0);
}

void ModuleLoader::libExit()
{
    if (!m_library || m_exited)
        return;
    // Set before the call, so a LibExit that throws is not repeated by unload().
    m_exited = true;
    m_libExit(0, 0, 0);
}

void ModuleLoader::unload()
{
    if (!m_library)
        return;
    void *library = m_library;
    try {
        libExit();
    } catch (...) {
        m_library = nullptr;
        dlclose(library);
        throw;
    }
    m_library = nullptr;
    dlclose(library);
}
