/*
 * Reads and writes a fixed-size user record by byte offset within one array. Text fields and list
 * slots are NUL-padded 30-byte fields, and rights are single characters. The list methods build on
 * Text, stepping 30 bytes per slot.
 */
#include "reports/user_security_record.h"

#include <algorithm>
#include <cstring>

#include "platform/ascii_case.h"

namespace reports {

UserSecurityRecord UserSecurityRecord::FromBytes(std::string_view bytes) {
    UserSecurityRecord record;
    // At most kSize bytes are copied; the rest keeps the constructor's zeros.
    std::memcpy(record.bytes_.data(), bytes.data(), std::min(bytes.size(), kSize));
    return record;
}

bool UserSecurityRecord::IsWellFormed() const {
    if (bytes_[0] != '\0') return false;
    // The name needs a NUL within its 30 bytes: a 29-character name passes, a 30-character one
    // fails.
    return std::memchr(bytes_.data() + kNameOffset, '\0', kFieldSize) != nullptr;
}

bool UserSecurityRecord::SetPasswordArea(std::string_view value) {
    if (value.size() >= kPasswordAreaSize) return false;
    char* area = bytes_.data() + kPasswordOffset;
    // Zeroing the whole area first leaves no bytes of a longer earlier value after the new one.
    std::memset(area, 0, kPasswordAreaSize);
    std::memcpy(area, value.data(), value.size());
    return true;
}

bool UserSecurityRecord::HasRight(int right) const {
    if (right < 0 || right >= kUserRightCount) return false;
    return bytes_[kRightsOffset + static_cast<std::size_t>(right)] == '1';
}

void UserSecurityRecord::SetRight(int right, bool granted) {
    if (right < 0 || right >= kUserRightCount) return;
    for (std::size_t i = 0; i < kUserRightCount; ++i) {
        // Any byte other than '1' becomes '0', so afterwards all six rights read '0' or '1'.
        if (bytes_[kRightsOffset + i] != '1') bytes_[kRightsOffset + i] = '0';
    }
    bytes_[kRightsOffset + static_cast<std::size_t>(right)] = granted ? '1' : '0';
}

std::string UserSecurityRecord::Text(std::size_t offset) const {
    const char* field = bytes_.data() + offset;
    const void* nul = std::memchr(field, '\0', kFieldSize);
    // "ABC" followed by a NUL gives 3 characters; a field with no NUL in its 30 bytes gives all
    // 30.
    return std::string(field, nul ? static_cast<const char*>(nul) - field : kFieldSize);
}

bool UserSecurityRecord::SetText(std::size_t offset, std::string_view text) {
    if (text.size() > kMaxNameLength) return false;
    std::memset(bytes_.data() + offset, 0, kFieldSize);
    std::memcpy(bytes_.data() + offset, text.data(), text.size());
    return true;
}

std::vector<std::string> UserSecurityRecord::Slots(std::size_t offset, std::size_t slots) const {
    std::vector<std::string> names;
    for (std::size_t i = 0; i < slots; ++i) {
        std::string name = Text(offset + i * kFieldSize);
        if (name.empty()) break;
        names.push_back(std::move(name));
    }
    return names;
}

bool UserSecurityRecord::SetSlots(std::size_t offset, std::size_t slots, const std::vector<std::string>& names) {
    std::size_t count = 0;
    for (const auto& name : names) {
        if (name.size() > kMaxNameLength) return false;
        if (!name.empty()) ++count;
    }
    // One slot stays empty so Slots stops there: 500 form slots take at most 499 names.
    if (count > slots - 1) return false;
    std::memset(bytes_.data() + offset, 0, slots * kFieldSize);
    std::size_t slot = 0;
    for (const auto& name : names) {
        if (name.empty()) continue;
        // Empty names are skipped, so {"A", "", "B"} fills slots 0 and 1 and leaves slot 2 zeroed.
        std::memcpy(bytes_.data() + offset + slot * kFieldSize, name.data(), name.size());
        ++slot;
    }
    return true;
}

bool UserSecurityRecord::SlotsHold(std::size_t offset, std::size_t slots, std::string_view name) const {
    for (std::size_t i = 0; i < slots; ++i) {
        std::string slot = Text(offset + i * kFieldSize);
        if (slot.empty()) break;
        if (platform::EqualsNoCase(slot, name)) return true;
    }
    return false;
}

}  // namespace reports
