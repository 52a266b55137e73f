// A stored record's text read into CHtmlFieldData and every field of its form looked up (as a report row or
// an export line is filled), beside one pass over the bytes that splits the lines with memchr.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string_view>
#include <utility>
#include <vector>

#include "bench/paired_timing.h"
#include "bench/seeded_text.h"
#include "bench/submission_sizes.h"
#include "foundation/html_field_data.h"

namespace {

constexpr int kRecordsPerRound = 50;

// The baseline: each line's name and value, found in one pass.
std::size_t SinglePass(std::string_view text, std::vector<std::pair<std::string_view, std::string_view>>& fields) {
    fields.clear();
    const char* at = text.data();
    const char* end = at + text.size();
    while (at < end) {
        const char* line_end = static_cast<const char*>(std::memchr(at, '\n', static_cast<std::size_t>(end - at)));
        if (!line_end) line_end = end;
        std::string_view line(at, static_cast<std::size_t>(line_end - at));
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (std::size_t colon = line.find(':'); colon != std::string_view::npos) {
            std::size_t value = line.find_first_not_of(' ', colon + 1);
            fields.emplace_back(line.substr(0, colon), value == std::string_view::npos ? std::string_view() : line.substr(value));
        }
        at = line_end + 1;
    }
    return fields.size();
}

// range(0) indexes kSubmissionSizes and range(1) is the number of fields per record.
void RecordTextLookups(benchmark::State& state) {
    const bench::SubmissionSize size = bench::kSubmissionSizes[state.range(0)];
    const int fields = static_cast<int>(state.range(1));
    state.SetLabel(std::to_string(fields) + " fields, " + std::to_string(size.bytes / 1024) + " KB");
    std::vector<std::string> records;
    // The seeds 900 to 949 give 50 different records of the same form and size.
    for (int i = 0; i < kRecordsPerRound; ++i) records.push_back(bench::SubmissionText(fields, size.bytes, 900 + i));
    const std::vector<std::string> names = bench::FormFieldNames(fields);
    bool failed = false;
    bench::MeasurePaired(state, kRecordsPerRound, {
        .prepare = nullptr,
        .operation = [&] {
            for (const std::string& record : records) {
                foundation::CHtmlFieldData data(record);
                std::vector<std::string> values;
                data.GetFieldValues(names, values);
                // A lookup fails when a name is missing from the result or the last field comes
                // back empty.
                failed |= values.size() != names.size() || values.back().empty();
                benchmark::DoNotOptimize(values.data());
            }
        },
        .baseline = [&] {
            std::vector<std::pair<std::string_view, std::string_view>> found;
            for (const std::string& record : records) {
                // The baseline checks only that each record has one colon line per form field.
                failed |= SinglePass(record, found) != names.size();
                benchmark::DoNotOptimize(found.data());
            }
        },
        .clean_up = nullptr,
    });
    if (failed) state.SkipWithError("a record lost a field");
}

}  // namespace

// Each pair is a size index and a field count: 10 fields at the two smallest sizes, 60 at the two
// largest.
BENCHMARK(RecordTextLookups)->Name("record text parse and field lookups")
    ->Args({0, 10})->Args({1, 10})->Args({1, 60})->Args({2, 60})->UseManualTime()->Unit(benchmark::kMicrosecond);
