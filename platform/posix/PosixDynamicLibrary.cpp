/*
 * Loads a shared library with dlopen, finds its entry points with dlsym and unloads it with
 * dlclose; all three work on the same opaque handle.
 */
#include "platform/DynamicLibrary.h"

#include <dlfcn.h>

namespace overta::platform {

void* OpenLibrary(const std::string& path, std::string* why) {
    ::dlerror();
    // The earlier dlerror call clears any stale message, so the text read after a failure belongs
    // to this dlopen.
    void* library = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr && why != nullptr) {
        const char* text = ::dlerror();
        *why = text != nullptr ? text : "unknown reason";
    }
    return library;
}

void* LibraryEntry(void* library, const char* name) { return ::dlsym(library, name); }

void CloseLibrary(void* library) { ::dlclose(library); }

}  // namespace overta::platform
