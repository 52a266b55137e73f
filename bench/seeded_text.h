// Deterministic inputs: every benchmark generates its own data from fixed seeds, so two runs measure the
// same bytes on any machine.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace bench {

// SplitMix64: small, fast and the same everywhere (the standard distributions differ between libraries).
class SeededBytes {
public:
    explicit SeededBytes(std::uint64_t seed) : state_(seed) {}
    std::uint64_t Next() {
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    std::size_t Below(std::size_t bound) { return static_cast<std::size_t>(Next() % bound); }
    // Words of lower-case letters and blanks, `length` bytes.
    std::string Words(std::size_t length) {
        std::string text;
        text.reserve(length);
        while (text.size() < length) {
            std::size_t word = 2 + Below(9);
            for (std::size_t i = 0; i < word && text.size() < length; ++i) text += static_cast<char>('a' + Below(26));
            if (text.size() < length) text += ' ';
        }
        if (!text.empty() && text.back() == ' ') text.back() = 'x';
        return text;
    }

private:
    std::uint64_t state_;
};

// The field names of a generated form of `count` fields: the usual person fields first, then questions.
inline std::vector<std::string> FormFieldNames(int count) {
    static const char* const kFirst[] = {"First_Name", "Last_Name", "Email", "Phone", "Address",
                                         "City",       "State",     "Zip",   "Employer", "Position"};
    std::vector<std::string> names;
    for (int i = 0; i < count; ++i) {
        names.push_back(i < 10 ? std::string(kFirst[i]) : "Question_" + std::to_string(i + 1));
    }
    return names;
}

// A submission of the generated form as field lines ("name: value" and CR LF), about `bytes` long; the
// values differ with `seed`.
inline std::string SubmissionText(int fields, std::size_t bytes, std::uint64_t seed) {
    SeededBytes random(seed);
    std::vector<std::string> names = FormFieldNames(fields);
    std::size_t overhead = 0;
    for (const std::string& name : names) overhead += name.size() + 4;
    std::size_t room = bytes > overhead ? bytes - overhead : static_cast<std::size_t>(fields);
    std::string text;
    text.reserve(bytes + 64);
    for (int i = 0; i < fields; ++i) {
        std::string value;
        if (names[i] == "Email") {
            value = random.Words(6) + "@example.com";
            for (char& c : value) c = c == ' ' ? '.' : c;
        } else {
            std::size_t share = room / static_cast<std::size_t>(fields - i);
            value = random.Words(share == 0 ? 1 : share);
        }
        room -= room >= value.size() ? value.size() : room;
        text += names[i] + ": " + value + "\r\n";
    }
    return text;
}

}  // namespace bench
