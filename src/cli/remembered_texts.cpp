#include "cli/remembered_texts.h"

#include "platform/user_folders.h"
#include "settings/settings_file.h"
#include "settings/settings_keeper.h"

namespace vestrel {

// Only read: a grab from the command line leaves what the window remembers as it was.
TRememberedTexts RememberedSearchTexts() {
  const std::string path = SettingsFilePath(AppDataFolder());
  if (path.empty()) return {};
  TSettingsKeeper keeper(path);
  TRememberedTexts texts;
  texts.Notice = keeper.Load();
  texts.Title = keeper.Settings().ReportTitle;
  texts.Start = keeper.Settings().ReportStart;
  return texts;
}

}  // namespace vestrel
