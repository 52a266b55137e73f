/*
 * Keeps one process-wide chooser pointer that ChooseFromPopup asks. ScopedPopupChooser swaps a
 * chooser in for its lifetime and restores the previous one, so nested scopes must end in reverse
 * order.
 */
#include "foundation/popup_chooser.h"

namespace foundation {
namespace {

PopupChooser* current_chooser = nullptr;

}  // namespace

PopupChooser* CurrentPopupChooser() { return current_chooser; }

void SetPopupChooser(PopupChooser* chooser) { current_chooser = chooser; }

int ChooseFromPopup(const PopupMenuRequest& request) {
    if (!current_chooser) return 0;
    int chosen = current_chooser->Choose(request);
    // For example, with three items an answer of 4 or -1 becomes 0.
    return chosen >= 1 && static_cast<std::size_t>(chosen) <= request.items.size() ? chosen : 0;
}

ScopedPopupChooser::ScopedPopupChooser(PopupChooser& chooser) : previous_(current_chooser) {
    current_chooser = &chooser;
}

ScopedPopupChooser::~ScopedPopupChooser() { current_chooser = previous_; }

}  // namespace foundation
