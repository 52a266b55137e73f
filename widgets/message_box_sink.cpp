/*
 * Shows each message as a modal wxMessageBox whose icon follows the message kind. When an
 * application object exists, the box is captioned with its name and owned by its top window.
 */
#include "widgets/message_box_sink.h"

#include <wx/app.h>
#include <wx/msgdlg.h>

#include "widgets/wx_text.h"

namespace widgets {

void MessageBoxSink::Show(std::string_view text, platform::MessageKind kind) {
    long style = wxOK | wxCENTRE;
    switch (kind) {
        case platform::MessageKind::Information: style |= wxICON_INFORMATION; break;
        case platform::MessageKind::Warning: style |= wxICON_WARNING; break;
        case platform::MessageKind::Error: style |= wxICON_ERROR; break;
    }
    // Without a wxApp, the caption is empty and the box has no parent.
    wxString caption = wxTheApp ? wxTheApp->GetAppDisplayName() : wxString();
    wxMessageBox(ToWx(text), caption, style, wxTheApp ? wxTheApp->GetTopWindow() : nullptr);
}

}  // namespace widgets
