/*
 * Keeps pending double opt-in keys in a file of fixed-size records and adds opt-out addresses to a
 * line list. AddPending and TakePending each open the pending file under an exclusive lock, unpack
 * it into loaded_, change it and write it back before the lock is released. Because of this, two
 * programs cannot both take one key, and a new key never repeats a pending one. A record holds two
 * NUL-padded text fields of kOptInTextField bytes and an eight-byte little-endian registration
 * time in seconds. The command parsers pull the key or the address out of received mail text.
 */
#include "mail/opt_in_manager.h"

#include <fcntl.h>
#include <openssl/rand.h>

#include <cstring>

#include "foundation/line_list_file.h"
#include "mail/envelope_address.h"
#include "mail/submission_mail.h"
#include "platform/ascii_case.h"
#include "platform/clock.h"
#include "platform/file_handle.h"
#include "platform/file_lock.h"

namespace mail {
namespace {

void AppendTextField(std::string& out, std::string_view text) {
    // Exactly kOptInTextField bytes are written: the text cut to one byte less, then NUL padding,
    // so every field holds at least one NUL.
    std::string field(kOptInTextField, '\0');
    std::memcpy(field.data(), text.data(), std::min(text.size(), kOptInTextField - 1));
    out += field;
}

std::string TextField(std::string_view bytes) {
    // A field without any NUL is taken whole.
    const std::size_t nul = bytes.find('\0');
    return std::string(bytes.substr(0, nul));
}

// A key nobody can guess: twelve digits drawn from the system's random source. Empty when it fails.
std::string RandomKey() {
    unsigned char bytes[8];
    if (RAND_bytes(bytes, sizeof bytes) != 1) return {};
    std::uint64_t value = 0;
    // The eight bytes form one 64-bit number read high byte first; its lowest kOptInKeyDigits
    // decimal digits become the key, and a small value is padded with leading zeros.
    for (unsigned char b : bytes) value = (value << 8) | b;
    std::string key(kOptInKeyDigits, '0');
    for (std::size_t i = kOptInKeyDigits; i-- > 0;) {
        key[i] = static_cast<char>('0' + value % 10);
        value /= 10;
    }
    return key;
}

bool Expired(const PendingOptIn& record, std::int64_t now) {
    // A record at exactly the lifetime is still valid; it expires only once it is older.
    return record.registered + kOptInLifetimeSeconds < now;
}

// "optinlist.dat" held under its exclusive lock from the read to the write; created, never truncated, when
// missing.
class LockedPendingList {
public:
    // The file is opened with O_CREAT but not O_TRUNC, so an existing list is kept. When the lock
    // or the read fails, the file is closed and ok() reports false.
    explicit LockedPendingList(const std::string& path) {
        platform::FileStatus status;
        file_ = platform::FileHandle::Open(path, O_RDWR | O_CREAT, status);
        if (!status) return;
        if (platform::LockWholeFile(&file_, platform::LockKind::Exclusive) != 0) {
            file_.Close();
            return;
        }
        if (!file_.ReadToEnd(bytes_)) Release();
    }
    ~LockedPendingList() { Release(); }
    bool ok() const { return file_.IsOpen(); }
    const std::string& bytes() const { return bytes_; }

    // The lock is released whether or not the write succeeded, so saving ends the list's use.
    bool Save(std::string_view content) {
        const bool written = file_.ReplaceContent(content).ok();
        Release();
        return written;
    }

private:
    void Release() {
        if (!file_.IsOpen()) return;
        platform::UnlockWholeFile(&file_);
        file_.Close();
    }
    platform::FileHandle file_;
    std::string bytes_;
};

}  // namespace

std::string PackPendingOptIns(const std::vector<PendingOptIn>& records) {
    std::string out;
    out.reserve(records.size() * kOptInRecordSize);
    for (const PendingOptIn& record : records) {
        AppendTextField(out, record.key);
        AppendTextField(out, record.reference);
        // The time is written low byte first, and UnpackPendingOptIns reads the same eight bytes
        // back starting from the highest.
        auto time = static_cast<std::uint64_t>(record.registered);
        for (int i = 0; i < 8; ++i) out.push_back(static_cast<char>((time >> (8 * i)) & 0xff));
    }
    return out;
}

std::vector<PendingOptIn> UnpackPendingOptIns(std::string_view bytes) {
    std::vector<PendingOptIn> records;
    // An incomplete record at the end (a damaged file) cannot be used and is not kept.
    for (std::size_t at = 0; at + kOptInRecordSize <= bytes.size(); at += kOptInRecordSize) {
        PendingOptIn record;
        record.key = TextField(bytes.substr(at, kOptInTextField));
        record.reference = TextField(bytes.substr(at + kOptInTextField, kOptInTextField));
        std::uint64_t time = 0;
        for (int i = 7; i >= 0; --i) {
            time = (time << 8) | static_cast<unsigned char>(bytes[at + 2 * kOptInTextField + i]);
        }
        record.registered = static_cast<std::int64_t>(time);
        records.push_back(std::move(record));
    }
    return records;
}

bool COptInManager::AddPending(std::string_view reference, std::string& key) {
    // A reference that fills the whole field or holds a NUL would be cut when read back, so it is
    // refused.
    if (reference.size() >= kOptInTextField || reference.find('\0') != std::string_view::npos) return false;
    LockedPendingList list(pending_file_name_);
    if (!list.ok()) return false;
    loaded_ = UnpackPendingOptIns(list.bytes());
    const std::int64_t now = platform::NowSeconds();
    // Expired records are removed from the file only here, when a key is added.
    std::erase_if(loaded_, [now](const PendingOptIn& record) { return Expired(record, now); });
    std::string candidate;
    do {
        candidate = RandomKey();
        if (candidate.empty()) return false;
    } while (FindPending(candidate) >= 0);
    loaded_.push_back(PendingOptIn{candidate, std::string(reference), now});
    if (!list.Save(PackPendingOptIns(loaded_))) return false;
    key = candidate;
    return true;
}

bool COptInManager::TakePending(std::string_view key, std::string& reference) {
    if (key.empty()) return false;
    LockedPendingList list(pending_file_name_);
    if (!list.ok()) return false;
    loaded_ = UnpackPendingOptIns(list.bytes());
    const int index = FindPending(key);
    // An expired key is refused but stays in the file until the next AddPending.
    if (index < 0 || Expired(loaded_[index], platform::NowSeconds())) return false;
    std::string taken = loaded_[index].reference;
    loaded_.erase(loaded_.begin() + index);
    // Only the taken record goes: the file's other bytes, an incomplete tail included, stay as they were.
    std::string bytes = list.bytes();
    // index counts complete records from the start of the file, so it also gives the record's byte
    // position.
    bytes.erase(static_cast<std::size_t>(index) * kOptInRecordSize, kOptInRecordSize);
    if (!list.Save(bytes)) return false;
    reference = std::move(taken);
    return true;
}

int COptInManager::FindPending(std::string_view key) const {
    for (std::size_t i = 0; i < loaded_.size(); ++i) {
        if (loaded_[i].key == key) return static_cast<int>(i);
    }
    return -1;
}

void COptInManager::AddOptOut(std::string_view address) {
    if (address.empty() || address.find_first_of("\r\n") != std::string_view::npos) return;
    // When the opt-out file cannot be opened, only opt_out_open_failed_ is set and the address is
    // not kept.
    if (foundation::AppendLineIfAbsent(opt_out_file_name_, address) == foundation::LineListResult::OpenFailed) {
        opt_out_open_failed_ = true;
    }
}

bool IsDoubleOptIn(std::string_view form_policy, std::string_view company_policy) {
    // The form's own policy decides; the company policy applies only when the form gives none, and
    // letter case is ignored.
    return platform::EqualsNoCase(form_policy.empty() ? company_policy : form_policy, kDoubleOptInPolicy);
}

std::string OptInKeyFromCommand(std::string_view received_text) {
    // Only the first marker counts, and only the digits right after it form the key. No digits
    // gives an empty key, which TakePending refuses.
    const std::size_t marker = received_text.find(kOptInCommand);
    if (marker == std::string_view::npos) return {};
    std::size_t at = marker + std::strlen(kOptInCommand);
    std::string key;
    while (at < received_text.size() && platform::IsAsciiDigit(received_text[at])) key.push_back(received_text[at++]);
    return key;
}

std::string OptOutAddressFromCommand(std::string_view received_text) {
    const std::size_t marker = received_text.find(kOptOutCommand);
    if (marker == std::string_view::npos) return {};
    const std::string_view rest = received_text.substr(marker + std::strlen(kOptOutCommand));
    // The address runs to the first blank, CR or LF after the marker, or to the end of the text.
    return std::string(rest.substr(0, rest.find_first_of(" \r\n")));
}

void ApplyOptOutCommand(std::string_view received_text) {
    const std::string address = OptOutAddressFromCommand(received_text);
    // Only text that IsEnvelopeAddress accepts reaches the opt-out list.
    if (!IsEnvelopeAddress(address)) return;
    COptInManager().AddOptOut(address);
}

}  // namespace mail
