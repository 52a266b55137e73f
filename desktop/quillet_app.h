// Quillet's application object and its main frame.
#pragma once

#include <memory>

#include <wx/app.h>
#include <wx/docmdi.h>
#include <wx/timer.h>

#include "widgets/message_box_sink.h"

namespace desktop {

class CMainFrame final : public wxDocMDIParentFrame {
public:
    CMainFrame(wxDocManager* manager, const wxString& title);
};

class CQuilletApp final : public wxApp {
public:
    bool OnInit() override;
    int OnExit() override;

private:
    std::unique_ptr<wxDocManager> doc_manager_;
    widgets::MessageBoxSink message_sink_;
    wxTimer terminate_watch_;
};

// Without the bank-edition marker the application names itself so.
inline constexpr const char* kDeskApplicationName = "Quillet Desk";

}  // namespace desktop
