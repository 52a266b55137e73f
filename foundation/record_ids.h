// Record ids from the counter file "appids.txt", shared by every program that stores records. The file
// holds the last id issued and CR LF; a missing file means none has been issued yet.
#pragma once

#include <string>
#include <string_view>

namespace foundation {

inline constexpr std::string_view kRecordIdFile = "appids.txt";

// Owned by the program's record store (CFormDBase), so the last id lives as long as the program does.
class RecordIdCounter {
public:
    // Under the counter's whole-file lock: the stored id plus one (an empty or non-numeric value counts
    // as 0), passing over every id that already names an unfiled record, a record folder of any form or
    // an attachment file, so that a damaged counter never hands out an id in use. The file then holds
    // exactly the new id and CR LF. False when the file cannot be opened, locked, read or written;
    // `id` and LastIssuedRecordId() are then empty.
    bool TakeNextRecordId(std::string& id);

    // The id most recently issued by this program; the intake names the record's attachment file by it.
    const std::string& LastIssuedRecordId() const { return last_issued_; }

private:
    std::string last_issued_;
};

// True when an unfiled record, a record folder under any form, or an attachment file uses the id.
bool IsRecordIdInUse(std::string_view id);

}  // namespace foundation
