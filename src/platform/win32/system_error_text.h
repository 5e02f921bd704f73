// The system's own words for an error code (FormatMessage, in the user's language), as one
// line of UTF-8.
#pragma once

#include <windows.h>

#include <string>

namespace vestrel {

std::string SystemErrorText(DWORD code);

}  // namespace vestrel
