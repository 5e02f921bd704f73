// Feeds arbitrary bytes to the settings reader as a settings file. Besides crashes and
// sanitizer reports, a finding is a value the reader takes that does not come back the same
// through the writer and the reader again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "settings/settings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace vestrel;
  const TSettingsRead read =
      ParseSettings(std::string_view(reinterpret_cast<const char*>(data), size));
  const TSettingsRead again = ParseSettings(FormatSettings(read.Settings));
  if (again.State != TSettingsState::Read || !(again.Settings == read.Settings)) std::abort();
  return 0;
}
