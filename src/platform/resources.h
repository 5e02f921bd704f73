// The program's stored resources (raw data, RT_RCDATA), found by name.
//
// The files in resources/ are built into every program that links the platform layer: natively
// as byte arrays generated at build time, on Windows as the module's resources.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/stream.h"

namespace vestrel {

// A read-only stream over the named resource (names ignore letter case). Raises EResNotFound
// "Resource %s not found" when the program has none of that name.
std::unique_ptr<TStream> OpenResource(const std::string& name);

// Opens a stored resource by name as a stream, raising EResNotFound "Resource %s not found"
// when there is none. The program's own is OpenResource (ProgramResources); tests give others.
using TResourceOpener = std::function<std::unique_ptr<TStream>(const std::string& name)>;

// The program's own resources.
TResourceOpener ProgramResources();

}  // namespace vestrel
