// Helpers for tests that read the peer image files and their reference decodes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vestrel::testing {

// The peer data folder, or "" when it is not there (tests then skip).
std::string PeersDir();
// Files of a peer sub-folder ("png", "gif", ...), sorted by name.
std::vector<std::string> PeerFiles(const std::string& subfolder);
bool ReadFile(const std::string& path, std::vector<uint8_t>& bytes);
bool FileExists(const std::string& path);

}  // namespace vestrel::testing
