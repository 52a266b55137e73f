// The three programs under test, by path (compile definitions set in tests/CMakeLists.txt).
#pragma once

namespace program_paths {

struct ProgramCase {
    const char* path;
    const char* name;
};

inline constexpr ProgramCase kPrograms[] = {
    {fetchley_PATH, "fetchley"},
    {crierbox_PATH, "crierbox"},
    {quillet_PATH, "quillet"},
};

}  // namespace program_paths
