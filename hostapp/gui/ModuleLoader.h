#pragma once
// Loads libestornos.so with dlopen and calls its three entry points as a host does.
#include "host/EstornosExports.h"

#include "db/DbTypes.h"

#include <QString>

class ModuleLoader
{
public:
    ModuleLoader() = default;
    // Calls LibExit when it has not been called, then unloads.
    ~ModuleLoader();
    ModuleLoader(const ModuleLoader &) = delete;
    ModuleLoader &operator=(const ModuleLoader &) = delete;

    // libestornos.so beside the executable, else in ../lib (the build tree's layout).
    static QString defaultPath();

    // Throws std::runtime_error with the loader's message.
    void load(const QString &path);
    bool isLoaded() const { return m_library != nullptr; }

    void dbSync(nemra::db::Handle handle);
    void openReport(bool modal);
    void libExit();
    // LibExit first when still due, then dlclose.
    void unload();

private:
    void *m_library = nullptr;
    EstornosEntryPoint m_dbSync = nullptr;
    EstornosEntryPoint m_report = nullptr;
    EstornosEntryPoint m_libExit = nullptr;
    bool m_exited = false;
};
