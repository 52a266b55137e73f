// Choices that the desktop program offers as a popup menu at a screen point. The system's code asks
// through this seam; the desktop sets a chooser that shows the menu, tests set one that answers.
#pragma once

#include <string>
#include <vector>

namespace foundation {

struct PopupMenuRequest {
    std::string title;
    std::vector<std::string> items;  // one command per item, numbered from 1 in this order
    int screen_x = 0;
    int screen_y = 0;
    int icon_resource = 0;  // the bitmap shown beside every item (magenta is transparent); 0 for none
};

class PopupChooser {
public:
    virtual ~PopupChooser() = default;
    // The number of the chosen item (from 1), or 0 when the menu was dismissed.
    virtual int Choose(const PopupMenuRequest& request) = 0;
};

// The process-wide chooser; with none set nothing is ever chosen.
PopupChooser* CurrentPopupChooser();
void SetPopupChooser(PopupChooser* chooser);
// 0 without a chooser, and for an answer outside the items.
int ChooseFromPopup(const PopupMenuRequest& request);

class ScopedPopupChooser {
public:
    explicit ScopedPopupChooser(PopupChooser& chooser);
    ~ScopedPopupChooser();
    ScopedPopupChooser(const ScopedPopupChooser&) = delete;
    ScopedPopupChooser& operator=(const ScopedPopupChooser&) = delete;

private:
    PopupChooser* previous_;
};

}  // namespace foundation
