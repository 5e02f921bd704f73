#include "support/peer_files.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace vestrel::testing {

std::string PeersDir() {
  const std::string dir = VESTREL_PEERS_DIR;
  return std::filesystem::is_directory(dir) ? dir : std::string();
}

std::vector<std::string> PeerFiles(const std::string& subfolder) {
  std::vector<std::string> files;
  const std::string dir = PeersDir();
  if (dir.empty()) return files;
  for (const auto& entry : std::filesystem::directory_iterator(dir + "/" + subfolder))
    if (entry.is_regular_file()) files.push_back(entry.path().filename().string());
  std::sort(files.begin(), files.end());
  return files;
}

bool ReadFile(const std::string& path, std::vector<uint8_t>& bytes) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return false;
  bytes.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  return true;
}

bool FileExists(const std::string& path) {
  return std::filesystem::is_regular_file(path);
}

}  // namespace vestrel::testing
