/*
 * The export folder lives in a function-local static that InitFnmaDirectory fills at start-up and
 * FnmaExportFolder returns; outside the bank edition it stays empty.
 */
#include "foundation/fnma_directory.h"

#include <filesystem>

#include "foundation/edition_state.h"
#include "foundation/whole_file.h"
#include "platform/folders.h"

namespace foundation {
namespace {

std::string& Folder() {
    static std::string folder;
    return folder;
}

}  // namespace

void InitFnmaDirectory() {
    if (!CurrentEdition().bank_edition) return;
    Folder() = ReadWholeFileToString("fnma.txt");
    if (!Folder().empty()) return;
    std::error_code error;
    // The error_code overload does not throw; on failure it yields an empty path.
    Folder() = std::filesystem::absolute("fnma", error).string();
    platform::MakeFolder(Folder());
    WriteStringToFile(Folder(), "fnma.txt");
}

const std::string& FnmaExportFolder() {
    return Folder();
}

}  // namespace foundation
