/* A host without Qt: loads the module, optionally calls LibExit, and leaves without
 * unloading it, as a host may when it simply exits. The process must end cleanly. */
#include <dlfcn.h>
#include <stdio.h>
#include <string.h>

typedef void (*entry_point)(void *, void *, void *);

int main(int argc, char **argv)
{
    if (argc < 2) {
        fprintf(stderr, "usage: plain_host LIBRARY [libexit]\n");
        return 2;
    }
    void *lib = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
    if (!lib) {
        fprintf(stderr, "%s\n", dlerror());
        return 3;
    }
    if (argc > 2 && strcmp(argv[2], "libexit") == 0) {
        entry_point libExit = (entry_point)dlsym(lib, "LibExit");
        if (!libExit)
            return 4;
        libExit(0, 0, 0);
    }
    return 0; /* no dlclose */
}
