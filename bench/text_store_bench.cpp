// The text record store at 1,000, 10,000 and 100,000 records: the walk over one form's records (each read and
// its fields looked up), and the id counter with the record write, each beside the plain file calls that move
// the same bytes.
#include <benchmark/benchmark.h>

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/generated_store.h"
#include "bench/locked_write.h"
#include "bench/paired_timing.h"
#include "foundation/form_dbase.h"
#include "foundation/html_field_data.h"
#include "tests/support/current_folder.h"

namespace {

namespace fs = std::filesystem;

// Reads until end of file. A read error also ends the loop and returns what was read so far.
std::string ReadAllOf(int fd) {
    std::string bytes;
    char block[65536];
    for (;;) {
        ssize_t got = ::read(fd, block, sizeof block);
        if (got <= 0) break;
        bytes.append(block, static_cast<std::size_t>(got));
    }
    return bytes;
}

// The baseline of the walk: list the form's folder and read each record's file, no locks, no order.
std::size_t RawWalk(const std::string& form_folder) {
    std::size_t bytes = 0;
    DIR* dir = ::opendir(form_folder.c_str());
    if (!dir) throw std::runtime_error("cannot list " + form_folder);
    while (const dirent* entry = ::readdir(dir)) {
        // Skips "." and ".." and also any other name that starts with a dot.
        if (entry->d_name[0] == '.') continue;
        std::string path = form_folder + "/" + entry->d_name + "/app.txt";
        int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        // A folder without app.txt is passed over and not counted.
        if (fd < 0) continue;
        bytes += ReadAllOf(fd).size();
        ::close(fd);
    }
    ::closedir(dir);
    // The byte total gives DoNotOptimize a result, so the reads cannot be optimized away.
    return bytes;
}

void TextStoreWalk(benchmark::State& state) {
    bench::GeneratedTextStore& store = bench::GeneratedTextStore::OfSize(static_cast<int>(state.range(0)));
    // The store's relative "data/" paths resolve only while this folder is the current directory.
    test_support::ScopedCurrentFolder current(store.Folder());
    foundation::CFormDBase db;
    state.SetLabel(bench::Thousands(store.Records()) + " records");
    const std::vector<std::string> names = bench::FormFieldNames(bench::kStoreFormFields);
    std::size_t walked = 0;
    bench::MeasurePaired(state, store.Records(), {
        .prepare = nullptr,
        .operation = [&] {
            // Reset each round, so the check after timing compares only the last round's count
            // with the record count.
            walked = 0;
            db.BeginEnumeration(false, bench::kStoreForm);
            std::string key;
            std::vector<std::string> values;
            // The loop ends when NextRecord returns no text.
            while (std::optional<std::string> text = db.NextRecord(key)) {
                values.clear();
                foundation::CHtmlFieldData(std::move(text)).GetFieldValues(names, values);
                benchmark::DoNotOptimize(values.data());
                ++walked;
            }
        },
        .baseline = [&] { benchmark::DoNotOptimize(RawWalk(std::string("data/") + bench::kStoreForm)); },
        .clean_up = nullptr,
    });
    if (walked != static_cast<std::size_t>(store.Records())) state.SkipWithError("the walk missed records");
}

// Records written per round; they are removed again after it, so the store keeps its size.
constexpr int kWritesPerRound = 200;

void TextStoreIdAndWrite(benchmark::State& state) {
    bench::GeneratedTextStore& store = bench::GeneratedTextStore::OfSize(static_cast<int>(state.range(0)));
    test_support::ScopedCurrentFolder current(store.Folder());
    foundation::CFormDBase db;
    const std::vector<std::string>& texts = bench::StoreRecordTexts();
    std::vector<std::string> keys;
    state.SetLabel("store of " + bench::Thousands(store.Records()) + " records");
    bool failed = false;
    fs::create_directories("baseline");
    bench::MeasurePaired(state, kWritesPerRound, {
        .prepare = nullptr,
        .operation = [&] {
            keys.clear();
            for (int i = 0; i < kWritesPerRound; ++i) {
                std::string key;
                // Texts are reused in turn: write i uses text i modulo the number of texts.
                failed |= !db.FileRecordUnderForm(key, texts[static_cast<std::size_t>(i) % texts.size()],
                                                  bench::kStoreForm, "");
                keys.push_back(std::move(key));
            }
        },
        .baseline = [&] {
            for (int i = 0; i < kWritesPerRound; ++i) {
                // Each baseline write goes to a new file per index, moving the same bytes as the
                // record write.
                bench::LockedWholeWrite("baseline/" + std::to_string(i) + ".txt", texts[static_cast<std::size_t>(i) % texts.size()]);
            }
        },
        .clean_up = [&] {
            for (const std::string& key : keys) {
                // The record folder is the part of the key after the first backslash. Example: a
                // key "F\\123" removes data/<kStoreForm>/123.
                fs::remove_all(fs::path("data") / bench::kStoreForm / key.substr(key.find('\\') + 1));
            }
            fs::remove_all("baseline");
            fs::create_directories("baseline");
            // The counter goes back to where it was, so every round hands out the same ids into a
            // store of the same size.
            store.ResetCounter();
        },
    });
    // The empty baseline folder left by the last clean-up is removed as well.
    fs::remove_all("baseline");
    if (failed) state.SkipWithError("a record write failed");
}

}  // namespace

// Each Arg is a record count passed to GeneratedTextStore::OfSize.
BENCHMARK(TextStoreWalk)->Name("text store walk")->Arg(1000)->Arg(10000)->Arg(100000)->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(TextStoreIdAndWrite)->Name("text store id and record write")->Arg(1000)->Arg(10000)->Arg(100000)
    ->UseManualTime()->Unit(benchmark::kMillisecond);
