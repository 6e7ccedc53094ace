#include "core/base/lazy_library.h"

#include <dlfcn.h>

#include <string>

namespace lumetra {

void* OpenLazyLibrary(const char* soname, const char* what) {
    // RTLD_NOW: a library missing a function its own dependencies need fails here, not in the middle of a
    // photo. RTLD_LOCAL keeps its names out of the way of everything opened later.
    void* library = ::dlopen(soname, RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        const char* reason = ::dlerror();
        throw Error(std::string("Cannot load ") + what + " (" + soname + "): " + (reason ? reason : "not found") +
                    ".");
    }
    return library;
}

void* LazyLibrarySymbol(void* library, const char* function, const char* soname, const char* what) {
    ::dlerror();
    void* address = ::dlsym(library, function);
    if (!address)
        throw Error(std::string("Cannot use ") + what + ": " + soname + " has no function " + function + ".");
    return address;
}

}  // namespace lumetra
