// Libraries opened on first use: a table that works, and clear errors for a missing library or function.

#include "core/base/lazy_library.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace lumetra {
namespace {

// Each name handed to X becomes a member of the table that is called like the library function
// itself, as m.fmax and m.hypot are below.
#define LUMETRA_TEST_MATHS_FUNCTIONS(X) X(fmax) X(hypot)
LUMETRA_LAZY_LIBRARY(MathsLibrary, "libm.so.6", "the maths library", LUMETRA_TEST_MATHS_FUNCTIONS);

TEST(LazyLibrary, CallsThroughTheTableReachTheLibrary) {
    const MathsLibrary& m = MathsLibrary::Get();
    EXPECT_EQ(m.fmax(-2.0, 7.5), 7.5);
    EXPECT_EQ(m.hypot(3.0, 4.0), 5.0);
    // Comparing addresses shows that the second Get returns the table built by the first, not a
    // fresh one.
    EXPECT_EQ(&MathsLibrary::Get(), &m);  // opened once
}

#define LUMETRA_TEST_MISSING_FUNCTIONS(X) X(cbrt)
// The library name is one that no system provides, so Get must throw, and the message must carry
// both this name and the description given here.
LUMETRA_LAZY_LIBRARY(MissingLibrary, "liblumetra-no-such-library.so.1", "the test codec",
                     LUMETRA_TEST_MISSING_FUNCTIONS);

TEST(LazyLibrary, MissingLibraryOrFunctionIsAnErrorEachTime) {
    // The second attempt checks that a failed open is reported again rather than remembered as a
    // success or as an empty table.
    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            MissingLibrary::Get();
            ADD_FAILURE() << "a missing library was opened";
        } catch (const Error& e) {
            const std::string message = e.what();
            EXPECT_NE(message.find("the test codec"), std::string::npos) << message;
            EXPECT_NE(message.find("liblumetra-no-such-library.so.1"), std::string::npos) << message;
        }
    }
    // Calling the two steps directly separates the other failure: the library opens, but the named
    // function is absent, which must also raise Error.
    void* maths = OpenLazyLibrary("libm.so.6", "the maths library");
    EXPECT_THROW(LazyLibrarySymbol(maths, "no_such_function_here", "libm.so.6", "the maths library"), Error);
}

}  // namespace
}  // namespace lumetra
