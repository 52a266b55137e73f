// The program-wide view of the form catalogue for record texts.
#include "foundation/record_form_lookup.h"

namespace foundation {

namespace {

// The fallback lookup: it knows no forms and answers zero, empty or false to every question.
class NoForms final : public RecordFormLookup {
public:
    int FormCount() const override { return 0; }
    std::string GetKeyFieldForText(std::string_view) const override { return {}; }
    std::string GetFormNameByKeyField(std::string_view) const override { return {}; }
    bool GetCompanyNameFlag(std::string_view) const override { return false; }
    std::string GetSecondNameField(std::string_view) const override { return {}; }
    std::string GetNameFieldOfForm(std::string_view) const override { return {}; }
};

const NoForms kNoForms;
// Starts at the fallback, so CurrentRecordFormLookup always has a lookup even before any scope is
// set.
const RecordFormLookup* g_lookup = &kNoForms;

}  // namespace

const RecordFormLookup& CurrentRecordFormLookup() { return *g_lookup; }

// Only a pointer is kept, so the lookup must outlive the scope; the destructor restores the
// previous one, so nested scopes must end in reverse order.
ScopedRecordFormLookup::ScopedRecordFormLookup(const RecordFormLookup& lookup) : previous_(g_lookup) {
    g_lookup = &lookup;
}

ScopedRecordFormLookup::~ScopedRecordFormLookup() { g_lookup = previous_; }

}  // namespace foundation
