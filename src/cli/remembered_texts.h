// The search texts remembered by the window's last successful search, for a grab without
// --title or --start.
#pragma once

#include "cli/cli_run.h"

namespace vestrel {

TRememberedTexts RememberedSearchTexts();

}  // namespace vestrel
