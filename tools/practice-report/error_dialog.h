// The error report dialog that leads to the report contents, in two pages: the invitation
// (the program has to close, a report was prepared; a click-here link to see what data it
// contains) and the details (a summary of the fault; a click-here link to its technical
// information, that is the report contents window). The wording is this program's own.
#pragma once

#include <windows.h>

#include <functional>

namespace vestrel {

enum class TDialogPage { Invitation, Details };

// Shows the dialog at page; the details page's link calls open_contents. False when the
// dialog cannot be made.
bool ShowErrorDialog(HINSTANCE instance, TDialogPage page, std::function<void()> open_contents,
                     int show);

}  // namespace vestrel
