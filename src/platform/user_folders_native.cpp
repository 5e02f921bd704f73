#include "platform/user_folders.h"

namespace vestrel {

namespace {
std::string g_app_data;
std::string g_documents;
}  // namespace

std::string AppDataFolder() {
  return g_app_data;
}

std::string DocumentsFolder() {
  return g_documents;
}

namespace simulated_folders {
void Set(const std::string& app_data, const std::string& documents) {
  g_app_data = app_data;
  g_documents = documents;
}
}  // namespace simulated_folders

}  // namespace vestrel
