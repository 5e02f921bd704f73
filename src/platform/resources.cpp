#include "platform/resources.h"

namespace vestrel {

TResourceOpener ProgramResources() {
  return [](const std::string& name) { return OpenResource(name); };
}

}  // namespace vestrel
