// Program folders holding a text store of generated records, made once per size and kept for the run.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/seeded_text.h"
#include "tests/support/temp_folder.h"

namespace bench {

inline constexpr const char* kStoreForm = "Bench";
inline constexpr int kStoreFormFields = 10;
inline constexpr std::size_t kStoreRecordBytes = 1024;

// The distinct record texts that the stores cycle through (a thousand records of one form vary little in
// length; more distinct texts would only cost generation time).
inline const std::vector<std::string>& StoreRecordTexts() {
    static const std::vector<std::string> texts = [] {
        std::vector<std::string> made;
        for (std::uint64_t seed = 1; seed <= 256; ++seed) {
            made.push_back(SubmissionText(kStoreFormFields, kStoreRecordBytes, 1000 + seed));
        }
        return made;
    }();
    return texts;
}

inline void WriteWholeFileOrThrow(const std::filesystem::path& path, const std::string& bytes) {
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0 || ::write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) {
        if (fd >= 0) ::close(fd);
        throw std::runtime_error("cannot write " + path.string());
    }
    ::close(fd);
}

// A program folder with records 1..`records` filed under kStoreForm in the text store's layout
// (data/<form>/<id>/app.txt) and the id counter at the last of them.
class GeneratedTextStore {
public:
    explicit GeneratedTextStore(int records) : records_(records) {
        namespace fs = std::filesystem;
        const fs::path form = folder_ / "data" / kStoreForm;
        fs::create_directories(form);
        const std::vector<std::string>& texts = StoreRecordTexts();
        for (int id = 1; id <= records; ++id) {
            const fs::path record = form / std::to_string(id);
            fs::create_directory(record);
            WriteWholeFileOrThrow(record / "app.txt", texts[static_cast<std::size_t>(id) % texts.size()]);
        }
        ResetCounter();
    }
    const std::filesystem::path& Folder() const { return folder_.path(); }
    int Records() const { return records_; }
    // The counter back at the last generated record, after a benchmark's writes were removed.
    void ResetCounter() const { WriteWholeFileOrThrow(folder_ / "appids.txt", std::to_string(records_) + "\r\n"); }

    static GeneratedTextStore& OfSize(int records) {
        static std::map<int, std::unique_ptr<GeneratedTextStore>> made;
        auto& store = made[records];
        if (!store) store = std::make_unique<GeneratedTextStore>(records);
        return *store;
    }

private:
    test_support::TempFolder folder_;
    int records_;
};

}  // namespace bench
