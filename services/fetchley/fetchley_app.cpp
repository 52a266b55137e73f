#include "services/fetchley/fetchley_app.h"

#include <unistd.h>

#include "foundation/edition_state.h"
#include "foundation/refresh_file.h"
#include "platform/message_sink.h"
#include "services/fetchley/instance_lock.h"
#include "services/fetchley/stop_request.h"
#include "services/fetchley/temp_purge.h"

namespace fetchley {

CFetchleyApp::CFetchleyApp(FetchleyCollaborators collaborators) : collaborators_(std::move(collaborators)) {}

CFetchleyApp::~CFetchleyApp() {
    // The page lookup points into this catalogue.
    if (!forms_.empty()) foundation::SetFormPageLookup({});
}

int CFetchleyApp::InitInstance(bool once) {
    InstanceLock instance;
    std::string message;
    if (!instance.Acquire(message)) {
        platform::ShowMessage(message, platform::MessageKind::Error);
        return 1;
    }
    // The service has no bank edition and no designer mode; mortgage mode follows the folder's flag file.
    foundation::CurrentEdition() = {};
    foundation::CurrentEdition().mortgage_mode = ::access("ismort.txt", F_OK) == 0;

    const std::optional<int> is_sql = options_.GetIsSql();
    if (!is_sql) {
        // Guessing the text store here could file records where Quillet does not look.
        platform::ShowMessage(kOptionsUnreadableMessage, platform::MessageKind::Error);
        return 1;
    }
    if (!collaborators_.sql_store) collaborators_.sql_store = std::make_unique<foundation::CFormOdbcBase>(odbc_forms_);
    store_ = std::make_unique<foundation::CFormDBase>(std::move(collaborators_.sql_store));
    if (!store_->UseSqlStore(*is_sql)) {
        // Going on with the text store would file records where Quillet, on the ODBC store, does not look.
        platform::ShowMessage(kSqlStoreMessage, platform::MessageKind::Error);
        return 1;
    }
    // The catalogue is read once: forms added later in Quillet are seen when the service starts again.
    foundation::LoadFormCatalogue(forms_);
    if (!forms_.empty()) foundation::SetFormPageLookup(foundation::FormPageLookupFor(forms_));
    return Run(once);
}

int CFetchleyApp::Run(bool once) {
    if (!settings_.Load()) {
        platform::ShowMessage(kEmailSettingsMessage, platform::MessageKind::Error);
        return 1;
    }
    while (!StopRequested()) {
        RunCycle();
        if (once || !SleepUnlessStopped(kCycleSleep)) break;
    }
    return 0;
}

void CFetchleyApp::RunCycle() {
    if (collaborators_.intake) {
        const FetchleyIntakeContext context{settings_, forms_, company_, store_.get(), [](std::string_view address) {
                                                if (!address.empty()) foundation::AppendRefreshAddress(address);
                                            }};
        collaborators_.intake->RunPass(context);
    }
    RunRateJobIfDue();
}

void CFetchleyApp::RunRateJobIfDue() {
    std::string value;
    // An unreadable options file skips this cycle's check; the next cycle reads it again.
    if (options_.GetOption("RATETIME", value) == foundation::kOptionUnreadable || value.empty()) return;
    if (!ParseRateTime(value)) {
        if (noted_rate_times_.insert(value).second) {
            platform::ShowMessage("RATETIME must be hh:mm: " + value, platform::MessageKind::Warning);
        }
        return;
    }
    if (!IsRateJobDue(value, rate_schedule_)) return;
    PublishRatePages(collaborators_.publish_rate_pages);
    // Written whatever the outcome: a failed job waits for the next day.
    WriteRateScheduleFile(rate_schedule_);
    PurgeTempFolder();
}

}  // namespace fetchley
