/*
 * Builds Quillet's application object: OnInit names the program, routes messages to a message-box
 * sink, arms a signal-driven close, and opens the maximized MDI main frame around a document
 * manager. OnExit undoes those steps in reverse, so the sink is unset before its member is
 * destroyed. SIGTERM and SIGINT only set a flag; a 200 ms timer polls that flag and closes the top
 * window, so shutdown runs through the normal frame-close path.
 */
#include "desktop/quillet_app.h"

#include <csignal>

#include <wx/frame.h>

#include "platform/message_sink.h"
#include "widgets/wx_text.h"

namespace desktop {
namespace {

// Written from a signal handler, so it is a volatile sig_atomic_t and is only set there, never
// read.
volatile std::sig_atomic_t g_terminate_requested = 0;

// Does nothing but set the flag; all window work waits for the timer.
void OnTerminateSignal(int) { g_terminate_requested = 1; }

}  // namespace

// 1024 by 720 is the unmaximized size; OnInit maximizes the frame straight after creating it.
CMainFrame::CMainFrame(wxDocManager* manager, const wxString& title)
    : wxDocMDIParentFrame(manager, nullptr, wxID_ANY, title, wxDefaultPosition, wxSize(1024, 720)) {}

bool CQuilletApp::OnInit() {
    SetAppName(widgets::ToWx(kDeskApplicationName));
    SetAppDisplayName(widgets::ToWx(kDeskApplicationName));
    platform::SetMessageSink(&message_sink_);
    // A polite end from outside (a session ending, a test) closes the main frame as a user would.
    std::signal(SIGTERM, OnTerminateSignal);
    std::signal(SIGINT, OnTerminateSignal);
    // Closing the top window from the timer runs on the GUI thread. The timer stops first, so the
    // close is requested once.
    terminate_watch_.Bind(wxEVT_TIMER, [this](wxTimerEvent&) {
        if (g_terminate_requested && GetTopWindow()) {
            terminate_watch_.Stop();
            GetTopWindow()->Close(true);
        }
    });
    terminate_watch_.Start(200);

    // The document manager must exist before the frame, because the frame keeps its pointer.
    doc_manager_ = std::make_unique<wxDocManager>();
    auto* frame = new CMainFrame(doc_manager_.get(), GetAppDisplayName());
    SetTopWindow(frame);
    frame->Maximize();
    frame->Show();
    return true;
}

// Stopping the timer first keeps its handler from closing a frame while the application is
// shutting down.
int CQuilletApp::OnExit() {
    terminate_watch_.Stop();
    // The sink points at the member message_sink_, so it is unset before that member is destroyed.
    platform::SetMessageSink(nullptr);
    doc_manager_.reset();
    return wxApp::OnExit();
}

}  // namespace desktop
