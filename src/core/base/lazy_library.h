#pragma once
// Libraries that only some runs need (every codec but JPEG's, fonts, colour management, FTP, the keyring) are
// opened the first time one of their functions is wanted rather than when the program starts: linked the
// usual way, each would be loaded and relocated, with everything it depends on, by every run, even
// `lumetra --version`.
//
// A source file that uses such a library includes the library's own header for the declarations, lists the
// functions it calls once and calls them through the table:
//
//   #define HEIF_FUNCTIONS(X) X(heif_context_alloc) X(heif_context_free)
//   LUMETRA_LAZY_LIBRARY(HeifLibrary, LUMETRA_SONAME_HEIF, "the HEIF decoder", HEIF_FUNCTIONS)
//   ... HeifLibrary::Get().heif_context_alloc() ...
//
// The library is not linked; cmake's lumetra_lazy_library() gives its include folders and defines its
// file name (LUMETRA_SONAME_HEIF above). Functions of the libraries it depends on can be listed too: they
// are looked up among everything it brought in. A library that cannot be opened, or lacks a function, throws
// Error the first time it is wanted (and again at every later try), so the photo fails with a clear message
// and the run goes on.

#include "core/base/error.h"

namespace lumetra {

// Opens `soname` (the system shares one copy among all who open it); `what` names it in the error.
void* OpenLazyLibrary(const char* soname, const char* what);
// The address of `function` in an opened library (or in what it depends on).
void* LazyLibrarySymbol(void* library, const char* function, const char* soname, const char* what);

}  // namespace lumetra

#define LUMETRA_LAZY_MEMBER_(f) decltype(&::f) f = nullptr;
#define LUMETRA_LAZY_RESOLVE_(f) \
    table.f = reinterpret_cast<decltype(&::f)>(::lumetra::LazyLibrarySymbol(library, #f, kSoname, kWhat));

#define LUMETRA_LAZY_LIBRARY(Name, soname, what, FUNCTIONS)            \
    struct Name {                                                      \
        FUNCTIONS(LUMETRA_LAZY_MEMBER_)                                \
        static const Name& Get() {                                     \
            static const Name table = Load();                          \
            return table;                                              \
        }                                                              \
                                                                       \
    private:                                                           \
        static constexpr const char* kSoname = soname;                 \
        static constexpr const char* kWhat = what;                     \
        static Name Load() {                                           \
            void* library = ::lumetra::OpenLazyLibrary(kSoname, kWhat); \
            Name table;                                                \
            FUNCTIONS(LUMETRA_LAZY_RESOLVE_)                           \
            return table;                                              \
        }                                                              \
    }
