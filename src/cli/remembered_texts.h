// The search texts remembered by the window's last successful search, for a grab without
// --title or --start.
#pragma once

#include "cli/cli_run.h"

namespace vestrel {

// The texts in the user's settings file, with what the window would say of a file it cannot use
// whole.
TRememberedTexts RememberedSearchTexts();

}  // namespace vestrel
