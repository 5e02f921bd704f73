// The native build's resource table, generated from resources/ by embed_resources.cmake.
#pragma once

#include <cstddef>

namespace vestrel {

struct TEmbeddedResource {
  const char* Name;
  const unsigned char* Data;
  size_t Size;
};

extern const TEmbeddedResource kEmbeddedResources[];
extern const size_t kEmbeddedResourceCount;

}  // namespace vestrel
