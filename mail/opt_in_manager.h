// The two consent lists of the program folder: pending opt-ins waiting for their confirmation link
// ("optinlist.dat") and the addresses that asked for no more campaign mail ("optoutlist.txt").
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace mail {

inline constexpr char kOptInListFile[] = "optinlist.dat";
inline constexpr char kOptOutListFile[] = "optoutlist.txt";

// A pending record: key (128 bytes, NUL-padded), record reference "form\id" (128 bytes, NUL-padded) and the
// registration time (int64 seconds since 1970, little-endian).
inline constexpr std::size_t kOptInTextField = 128;
inline constexpr std::size_t kOptInRecordSize = 2 * kOptInTextField + 8;
inline constexpr std::int64_t kOptInLifetimeSeconds = 14 * 24 * 60 * 60;
inline constexpr std::size_t kOptInKeyDigits = 12;

// The policy that makes an opt-in wait for its confirmation.
inline constexpr char kDoubleOptInPolicy[] = "Double Opt In";
// The consent box's field when a form names none, and the field a confirmation sets.
inline constexpr char kSingleOptInField[] = "Single_Opt_In";
inline constexpr char kDoubleOptInField[] = "Double_Opt_In";

struct PendingOptIn {
    std::string key;
    std::string reference;
    std::int64_t registered = 0;
};

// One object for one operation; each operation holds its file's whole-file lock from its read to its write.
class COptInManager {
public:
    COptInManager() = default;
    COptInManager(const COptInManager&) = delete;
    COptInManager& operator=(const COptInManager&) = delete;

    // Registers a pending opt-in for the reference under a new random 12-digit key, dropping records older
    // than 14 days. False (nothing written) when the list cannot be opened or locked, or the reference does
    // not fit its field (127 bytes).
    bool AddPending(std::string_view reference, std::string& key);

    // Removes the pending record of the key and gives its reference. False, with the file untouched, when the
    // list cannot be opened or locked, or no live (at most 14 days old) record has the key.
    bool TakePending(std::string_view key, std::string& reference);

    // Index of the first loaded record with exactly that key, or -1.
    int FindPending(std::string_view key) const;

    // Adds the address as a line of its own unless a line already equals it (ASCII case ignored).
    void AddOptOut(std::string_view address);
    bool OptOutOpenFailed() const { return opt_out_open_failed_; }

    // The records as last read (for tests and tools); the file's whole records only.
    const std::vector<PendingOptIn>& Loaded() const { return loaded_; }

private:
    std::string pending_file_name_ = kOptInListFile;
    std::string opt_out_file_name_ = kOptOutListFile;
    std::vector<PendingOptIn> loaded_;
    bool opt_out_open_failed_ = false;
};

// The packed bytes of records, and the whole records found in a file's bytes.
std::string PackPendingOptIns(const std::vector<PendingOptIn>& records);
std::vector<PendingOptIn> UnpackPendingOptIns(std::string_view bytes);

// The form's policy when it has one, else the company's default: true for "Double Opt In" (ASCII case ignored).
bool IsDoubleOptIn(std::string_view form_policy, std::string_view company_policy);

// The run of digits right after the first "@@@@@OPTINCOMMAND@@@@@"; empty when there is none.
std::string OptInKeyFromCommand(std::string_view received_text);
// The text after the first "@@@@@OPTOUTCOMMAND@@@@@" up to a blank, CR, LF or the end.
std::string OptOutAddressFromCommand(std::string_view received_text);

// Adds the command's address to the opt-out list when it is one valid address.
void ApplyOptOutCommand(std::string_view received_text);

}  // namespace mail
