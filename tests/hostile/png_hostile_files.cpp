#include "hostile/hostile_files.h"

#include "imaging/png_builder.h"

namespace vestrel::testing {
namespace {

std::vector<uint8_t> ToVector(const Bytes& bytes) {
  return {bytes.begin(), bytes.end()};
}

}  // namespace

std::vector<HostileFile> PngHostileFiles() {
  return {
      {"png_signature_only", [] { return ToVector(PngBuilder().bytes()); }, "Invalid file"},
  };
}

}  // namespace vestrel::testing
