#include <strings.h>

#include "platform/embedded_resources.h"
#include "platform/exceptions.h"
#include "platform/resources.h"

namespace vestrel {

std::unique_ptr<TStream> OpenResource(const std::string& name) {
  for (size_t i = 0; i < kEmbeddedResourceCount; ++i) {
    const TEmbeddedResource& resource = kEmbeddedResources[i];
    if (strcasecmp(resource.Name, name.c_str()) == 0)
      return std::make_unique<TReadOnlyMemoryStream>(resource.Data,
                                                     static_cast<int64_t>(resource.Size));
  }
  throw EResNotFound(Format("Resource %s not found", name.c_str()));
}

}  // namespace vestrel
