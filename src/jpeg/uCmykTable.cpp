// Loading the CMYK conversion table from the program's resource CLCNVC, a PNG picture.
#include "imaging/uPng.h"
#include "jpeg/uCmyk.h"
#include "platform/resources.h"

namespace vestrel {

namespace {

TResourceOpener& TableResources() {
  static TResourceOpener open = ProgramResources();
  return open;
}

}  // namespace

void SetCmykTableResources(TResourceOpener open) {
  TableResources() = open ? std::move(open) : ProgramResources();
}

void EnsureCmykTable() {
  if (CmykTable() != nullptr) return;
  try {
    const std::unique_ptr<TStream> stream = TableResources()("CLCNVC");
    TPngFile png;
    png.OpenStream(*stream);
    auto bitmap = std::make_unique<TBitmap>();
    png.ConvertToBitmap(*bitmap);
    InstallCmykTable(std::move(bitmap));
  } catch (...) {
    // The table stays unloaded; the caller reports that, and the next request tries again.
  }
}

}  // namespace vestrel
