// Libraries are loaded by path only and released with their object.
#include <gtest/gtest.h>

#include <cmath>
#include <dlfcn.h>

#include "platform/dynamic_library.h"

namespace {

std::string LibmPath() {
    Dl_info info{};
    double (*cosine)(double) = &std::cos;
    if (dladdr(reinterpret_cast<void*>(cosine), &info) == 0 || !info.dli_fname) return {};
    return info.dli_fname;
}

TEST(DynamicLibrary, LoadsByPathAndFindsExports) {
    const std::string path = LibmPath();
    ASSERT_NE(path.find('/'), std::string::npos) << path;
    auto library = platform::DynamicLibrary::Open(path);
    ASSERT_TRUE(library.has_value());
    using Cosine = double (*)(double);
    auto cosine = library->Function<Cosine>("cos");
    ASSERT_NE(cosine, nullptr);
    EXPECT_EQ(cosine(0.0), 1.0);
    EXPECT_EQ(library->Symbol("NoSuchExportAnywhere"), nullptr);

    auto moved = std::move(*library);
    EXPECT_NE(moved.Symbol("cos"), nullptr);
}

TEST(DynamicLibrary, RefusesBareNamesAndReportsFailures) {
    std::string error;
    // A bare name would be searched on LD_LIBRARY_PATH and the system folders: refused even when it exists there.
    EXPECT_FALSE(platform::DynamicLibrary::Open("libm.so.6", &error).has_value());
    EXPECT_NE(error.find("libm.so.6"), std::string::npos);
    error.clear();
    EXPECT_FALSE(platform::DynamicLibrary::Open("/nonexistent/folder/main.so", &error).has_value());
    EXPECT_NE(error.find("/nonexistent/folder/main.so"), std::string::npos) << error;
}

}  // namespace
