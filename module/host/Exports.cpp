// The library's face to the host: what runs at load and unload, and the three exported
// entry points. Nothing else of the module is visible outside (see exports.map).
#include "host/EstornosExports.h"
#include "host/Library.h"

#include "ui/Application.h"
#include "ui/Services.h"

#include <QtGlobal>

#include <dlfcn.h>
#include <exception>

#define ESTORNOS_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// The ui layer puts a key filter on the QApplication, which may outlive this library:
// keep that layer loaded for the life of the process.
void keepUiLayerLoaded()
{
    Dl_info info{};
    if (dladdr(reinterpret_cast<void *>(&nemra::ui::services), &info) && info.dli_fname)
        dlopen(info.dli_fname, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
}

__attribute__((constructor)) void libraryLoaded()
{
    keepUiLayerLoaded();
    try {
        estornos::startUp();
    } catch (const std::exception &error) {
        // Nothing can reach the host from here: show it (the default error box).
        nemra::ui::Application::showDefaultError(QString::fromUtf8(error.what()));
    }
}

__attribute__((destructor)) void libraryUnloaded()
{
    estornos::unload();
}

} // namespace

ESTORNOS_EXPORT void ESTORNOS_CALL DBSync(EstornosArg, EstornosArg handle, EstornosArg)
{
    estornos::dbSync(static_cast<nemra::db::Handle>(handle));
}

ESTORNOS_EXPORT void ESTORNOS_CALL Ex_F_REstornoConsumoProprio(EstornosArg, EstornosArg modal, EstornosArg)
{
    estornos::exFREstornoConsumoProprio(static_cast<std::uint8_t>(modal) != 0);
}

ESTORNOS_EXPORT void ESTORNOS_CALL LibExit(EstornosArg, EstornosArg, EstornosArg)
{
    estornos::libExit();
}
