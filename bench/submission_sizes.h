// The sizes of the generated submissions.
#pragma once

#include <cstddef>

namespace bench {

struct SubmissionSize {
    std::size_t bytes;
    int fields;
};
// 1 KB and 5 KB submissions of a 10-field form, 50 KB of a 60-field one.
inline constexpr SubmissionSize kSubmissionSizes[] = {{1024, 10}, {5 * 1024, 10}, {50 * 1024, 60}};

}  // namespace bench
