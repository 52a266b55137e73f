// The service: start-up in the program folder, then one intake pass and the daily rate job every five minutes.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <set>
#include <string>

#include "foundation/catalogue_odbc_forms.h"
#include "foundation/company_data.h"
#include "foundation/form_dbase.h"
#include "foundation/form_template_list.h"
#include "foundation/sql_record_store.h"
#include "foundation/program_options.h"
#include "mail/form_email_parameters.h"
#include "services/fetchley/intake_pass.h"
#include "services/fetchley/rate_job.h"
#include "services/fetchley/rate_schedule.h"

namespace fetchley {

inline constexpr std::chrono::milliseconds kCycleSleep{300000};
inline constexpr char kEmailSettingsMessage[] =
    "Your email information for the internet forms must be configured in the main program.";
inline constexpr char kSqlStoreMessage[] = "Could not open SQL database.";
inline constexpr char kOptionsUnreadableMessage[] = "Could not read Options.txt.";

// What the service works with that other parts of the system supply.
struct FetchleyCollaborators {
    FetchleyIntakePass* intake = nullptr;  // none: the pass does nothing
    RatePagePublisher publish_rate_pages;   // none: nothing is published
    std::unique_ptr<foundation::SqlRecordStore> sql_store;  // none: the ODBC store over the form catalogue
};

class CFetchleyApp {
public:
    explicit CFetchleyApp(FetchleyCollaborators collaborators = {});
    ~CFetchleyApp();
    CFetchleyApp(const CFetchleyApp&) = delete;
    CFetchleyApp& operator=(const CFetchleyApp&) = delete;

    // Start-up in the current folder (the single-instance lock, the mortgage flag, the store choice, the form
    // catalogue), then the loop. Returns the exit status: 0 after a stop or one cycle, 1 when it cannot start.
    int InitInstance(bool once);
    // The loop: loads the mail settings once, then cycles and sleeps until a stop is requested (or once).
    // 1 when the settings cannot be loaded.
    int Run(bool once);
    // One cycle: the intake pass, then the rate job when it is due.
    void RunCycle();

    const mail::CFormEmailParameters& Settings() const { return settings_; }
    const foundation::CHtmlFormTemplateList& Forms() const { return forms_; }
    // The record store of the run; null until start-up has made it.
    foundation::CFormDBase* RecordStore() { return store_.get(); }

private:
    void RunRateJobIfDue();

    FetchleyCollaborators collaborators_;
    foundation::CProgramOptions options_;
    foundation::CCompanyData company_;
    foundation::CHtmlFormTemplateList forms_;
    foundation::CatalogueOdbcForms odbc_forms_{forms_};
    std::unique_ptr<foundation::CFormDBase> store_;
    mail::CFormEmailParameters settings_;
    RateScheduleState rate_schedule_ = InitRateSchedule();
    std::set<std::string> noted_rate_times_;  // malformed "RATETIME" values already reported
};

}  // namespace fetchley
