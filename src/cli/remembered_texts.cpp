#include "cli/remembered_texts.h"

namespace vestrel {

// SEAM: the settings file is not read here yet: until it is, a grab without --title or
// --start takes the defaults.
TRememberedTexts RememberedSearchTexts() {
  return {};
}

}  // namespace vestrel
