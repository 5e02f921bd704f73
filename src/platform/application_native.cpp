#include <cstdio>
#include <exception>
#include <string>

namespace vestrel {

void ShowExceptionOnPlatform(const std::exception& error) {
  std::fprintf(stderr, "%s\n", error.what());
}

void ShowMessageOnPlatform(const std::string& text) {
  std::fprintf(stderr, "%s\n", text.c_str());
}

}  // namespace vestrel
