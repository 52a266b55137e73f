// One user of "security.dat": a fixed block of 29,664 bytes read and written through offset accessors, so the
// layout that other computers' programs share never depends on the compiler's struct packing.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace reports {

// The six rights, in the order of their characters in the record.
enum UserRight : int {
    kRightSupervisor = 0,
    kRightDeleteFile = 1,
    kRightChangeForms = 2,
    kRightExcelExport = 3,
    kRightBranchManager = 4,
    kRightDeptManager = 5,
};
inline constexpr int kUserRightCount = 6;

class UserSecurityRecord {
public:
    static constexpr std::size_t kSize = 29664;
    static constexpr std::size_t kFieldSize = 30;
    // A name in a text field or slot keeps its NUL: longer names are refused, never cut, because a cut name could
    // equal another form or branch and grant it.
    static constexpr std::size_t kMaxNameLength = kFieldSize - 1;

    static constexpr std::size_t kNameOffset = 1;
    static constexpr std::size_t kPasswordOffset = 31;
    // The password field and the 60 reserved bytes after it hold the password hash (or an old clear password).
    static constexpr std::size_t kPasswordAreaSize = 90;
    static constexpr std::size_t kEmailOffset = 121;
    static constexpr std::size_t kRightsOffset = 151;
    static constexpr std::size_t kFormGroupOffset = 251;
    static constexpr std::size_t kCertificateOffset = 311;
    static constexpr std::size_t kFormsOffset = 611;
    static constexpr std::size_t kFormSlots = 500;
    static constexpr std::size_t kBranchesOffset = 15611;
    static constexpr std::size_t kBranchSlots = 200;
    static constexpr std::size_t kDepartmentsOffset = 21611;
    static constexpr std::size_t kDepartmentSlots = (kSize - kDepartmentsOffset) / kFieldSize;
    // Every list keeps an empty slot after its last name; the record editor keeps fewer departments still.
    static constexpr std::size_t kMaxForms = kFormSlots - 1;
    static constexpr std::size_t kMaxBranches = kBranchSlots - 1;
    static constexpr std::size_t kMaxDepartments = kDepartmentSlots - 1;

    UserSecurityRecord() { bytes_.fill(0); }
    // A record from exactly kSize bytes; shorter input is zero-filled, longer input cut.
    static UserSecurityRecord FromBytes(std::string_view bytes);
    std::string_view Bytes() const { return {bytes_.data(), bytes_.size()}; }

    // What every record we write looks like: byte 0 is zero and the name ends within its field. Bytes
    // deciphered under another key fail this.
    bool IsWellFormed() const;
    bool HasName() const { return bytes_[kNameOffset] != '\0'; }

    // Text fields read up to their first NUL within the field. The setters refuse (false, record unchanged) a
    // text longer than kMaxNameLength.
    std::string Name() const { return Text(kNameOffset); }
    bool SetName(std::string_view name) { return SetText(kNameOffset, name); }
    std::string Email() const { return Text(kEmailOffset); }
    bool SetEmail(std::string_view email) { return SetText(kEmailOffset, email); }
    std::string FormGroup() const { return Text(kFormGroupOffset); }
    bool SetFormGroup(std::string_view group) { return SetText(kFormGroupOffset, group); }
    std::string CertificateName() const { return Text(kCertificateOffset); }
    bool SetCertificateName(std::string_view name) { return SetText(kCertificateOffset, name); }

    // The stored password bytes as one block, and their replacement (zero-filled after the value). False when
    // the value leaves no room for its NUL.
    std::string_view PasswordArea() const { return {bytes_.data() + kPasswordOffset, kPasswordAreaSize}; }
    bool SetPasswordArea(std::string_view value);

    // A right is granted by the character '1'. Setting one writes '0' into every right never set, as the
    // record editor always writes all six.
    bool HasRight(int right) const;
    void SetRight(int right, bool granted);
    bool IsSupervisor() const { return HasRight(kRightSupervisor); }

    // The list fields: names up to the first empty slot. The setters refuse (false, record unchanged) a list
    // longer than its maximum or holding a name longer than kMaxNameLength; empty names are passed over.
    std::vector<std::string> Forms() const { return Slots(kFormsOffset, kFormSlots); }
    bool SetForms(const std::vector<std::string>& forms) { return SetSlots(kFormsOffset, kFormSlots, forms); }
    std::vector<std::string> Branches() const { return Slots(kBranchesOffset, kBranchSlots); }
    bool SetBranches(const std::vector<std::string>& names) { return SetSlots(kBranchesOffset, kBranchSlots, names); }
    std::vector<std::string> Departments() const { return Slots(kDepartmentsOffset, kDepartmentSlots); }
    bool SetDepartments(const std::vector<std::string>& names) {
        return SetSlots(kDepartmentsOffset, kDepartmentSlots, names);
    }

    // Whether the name is in the list, ASCII case ignored.
    bool HasForm(std::string_view form) const { return SlotsHold(kFormsOffset, kFormSlots, form); }
    bool HasBranch(std::string_view branch) const { return SlotsHold(kBranchesOffset, kBranchSlots, branch); }
    bool HasDepartment(std::string_view name) const { return SlotsHold(kDepartmentsOffset, kDepartmentSlots, name); }

    friend bool operator==(const UserSecurityRecord&, const UserSecurityRecord&) = default;

private:
    std::string Text(std::size_t offset) const;
    bool SetText(std::size_t offset, std::string_view text);
    std::vector<std::string> Slots(std::size_t offset, std::size_t slots) const;
    bool SetSlots(std::size_t offset, std::size_t slots, const std::vector<std::string>& names);
    bool SlotsHold(std::size_t offset, std::size_t slots, std::string_view name) const;

    std::array<char, kSize> bytes_;
};

static_assert(UserSecurityRecord::kPasswordOffset + UserSecurityRecord::kPasswordAreaSize ==
              UserSecurityRecord::kEmailOffset);
static_assert(UserSecurityRecord::kFormsOffset + UserSecurityRecord::kFormSlots * UserSecurityRecord::kFieldSize ==
              UserSecurityRecord::kBranchesOffset);
static_assert(UserSecurityRecord::kBranchesOffset +
                  UserSecurityRecord::kBranchSlots * UserSecurityRecord::kFieldSize ==
              UserSecurityRecord::kDepartmentsOffset);
static_assert(UserSecurityRecord::kDepartmentSlots == 268);
static_assert(UserSecurityRecord::kSize % 8 == 0, "records fill whole cipher blocks");

// The state a record check leaves: the user and the outcome of the last check of one record.
struct UserAccessState {
    UserSecurityRecord user;
    // 1: decided by the owner rule (value holds the owner); 0: by the branch and department rules; 3 and 2:
    // refused for the record's department or branch (value holds it).
    int access_kind = 0;
    std::string owner_or_value;
    std::string reason;
};

inline constexpr int kAccessByRules = 0;
inline constexpr int kAccessByOwner = 1;
inline constexpr int kAccessBranchRefused = 2;
inline constexpr int kAccessDepartmentRefused = 3;

}  // namespace reports
