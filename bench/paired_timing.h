// Times an operation and its baseline alternately on the same inputs, so that the machine's noise falls on
// both and their ratio holds. The benchmark's own time is the operation's; the counters give both per item.
#pragma once

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

namespace bench {

struct PairedRound {
    std::function<void()> prepare;    // untimed, before each round (fresh mailbox, empty folder)
    std::function<void()> operation;  // the system's code on the round's items
    std::function<void()> baseline;   // the plain way to the same bytes
    std::function<void()> clean_up;   // untimed, after each round
};

inline double SecondsOf(const std::function<void()>& step) {
    auto start = std::chrono::steady_clock::now();
    step();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// "1,000" for 1000: the sizes in the table's labels.
inline std::string Thousands(std::int64_t value) {
    const std::string digits = std::to_string(value);
    std::string grouped;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) grouped += ',';
        grouped += digits[i];
    }
    return grouped;
}

// Register with ->UseManualTime(). `items` is the number of items one round handles.
inline void MeasurePaired(benchmark::State& state, std::int64_t items, const PairedRound& round) {
    double operation_seconds = 0;
    double baseline_seconds = 0;
    bool baseline_first = false;
    for (auto _ : state) {
        if (round.prepare) round.prepare();
        double operation = 0;
        // Alternating the order keeps a warm cache from favouring either side.
        if (baseline_first) baseline_seconds += SecondsOf(round.baseline);
        operation = SecondsOf(round.operation);
        if (!baseline_first) baseline_seconds += SecondsOf(round.baseline);
        baseline_first = !baseline_first;
        operation_seconds += operation;
        state.SetIterationTime(operation);
        if (round.clean_up) round.clean_up();
    }
    const double done = static_cast<double>(state.iterations()) * static_cast<double>(items);
    state.SetItemsProcessed(static_cast<std::int64_t>(done));
    if (done > 0) {
        state.counters["operation_ns_per_item"] = operation_seconds * 1e9 / done;
        state.counters["baseline_ns_per_item"] = baseline_seconds * 1e9 / done;
    }
}

}  // namespace bench
