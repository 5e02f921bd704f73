#include <windows.h>

#include "platform/exceptions.h"
#include "platform/resources.h"

namespace vestrel {

std::unique_ptr<TStream> OpenResource(const std::string& name) {
  // Resources stay mapped as long as the module is loaded, so the stream may simply point at them.
  HMODULE module = GetModuleHandleA(nullptr);
  HRSRC found = FindResourceA(module, name.c_str(), MAKEINTRESOURCEA(10) /* RT_RCDATA */);
  HGLOBAL loaded = found ? LoadResource(module, found) : nullptr;
  const void* data = loaded ? LockResource(loaded) : nullptr;
  if (!data) throw EResNotFound(Format("Resource %s not found", name.c_str()));
  return std::make_unique<TReadOnlyMemoryStream>(data, SizeofResource(module, found));
}

}  // namespace vestrel
