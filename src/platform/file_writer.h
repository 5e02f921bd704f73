// Writing a file whole or not at all: the bytes go to a new temporary file beside the target,
// which is flushed to the disk, closed and then renamed over the target in one step. Any
// failure removes the temporary file, so that there is never a partial file and an earlier file
// of the target's name stays as it was. Used for the settings file, Save and the command line's
// output file.
#pragma once

#include <string>
#include <string_view>

#include "platform/file_system.h"

namespace vestrel {

struct TWriteOutcome {
  bool Written = false;
  std::string Error;  // when not written: why, one sentence (the system's words where it spoke)
};

// Writes bytes to path, replacing a file there. Refuses, without touching anything, an empty
// name, a folder, a device (NUL, CON, COM1..., or anything that is not a plain file) as target.
TWriteOutcome WriteFileWhole(const std::string& path, std::string_view bytes,
                             TFileOperations& files = SystemFiles());

// Whether the last part of path is a name Windows keeps for a device (CON, PRN, AUX, NUL,
// COM1 to COM9, LPT1 to LPT9, also with an extension or trailing blanks and dots, in any letter
// case), or path is in the "\\.\" device space.
bool IsDeviceName(const std::string& path);

// The folder part of path: everything before its last separator ('/' or '\'); empty when it
// has none.
std::string FolderOf(const std::string& path);

// The writer's own refusals.
inline constexpr char kNoFileNameError[] = "No file name was given.";
inline constexpr char kFolderTargetError[] = "That is a folder, not a file.";
inline constexpr char kDeviceTargetError[] =
    "That is the name of a device (such as NUL, CON or COM1), not of a file.";

}  // namespace vestrel
