#include "platform/file_system.h"

namespace vestrel {

std::string JoinPath(const std::string& folder, const std::string& name) {
  if (folder.empty()) return name;
  if (folder.back() == '/' || folder.back() == '\\') return folder + name;
  return folder + kPathSeparator + name;
}

}  // namespace vestrel
