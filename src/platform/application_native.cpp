#include <cstdio>
#include <exception>

namespace vestrel {

void ShowExceptionOnPlatform(const std::exception& error) {
  std::fprintf(stderr, "%s\n", error.what());
}

}  // namespace vestrel
