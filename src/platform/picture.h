// TPicture's registry of picture file formats: which graphic class reads files with a given
// extension. Graphic modules register themselves when they start and unregister when they end.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <typeindex>
#include <vector>

#include "platform/graphic.h"

namespace vestrel {

using TGraphicFactory = std::unique_ptr<TGraphic> (*)();

struct TFileFormat {
  std::string Extension;  // without the dot, as registered
  std::string Description;
  std::type_index GraphicClass;
  TGraphicFactory Create;
};

class TPicture {
 public:
  // A later registration of an extension takes precedence over an earlier one.
  static void RegisterFileFormat(const std::string& extension, const std::string& description,
                                 std::type_index graphic_class, TGraphicFactory create);
  template <class T>
  static void RegisterFileFormat(const std::string& extension, const std::string& description) {
    RegisterFileFormat(extension, description, typeid(T),
                       []() -> std::unique_ptr<TGraphic> { return std::make_unique<T>(); });
  }

  // Removes every format of the class.
  static void UnregisterGraphicClass(std::type_index graphic_class);
  template <class T>
  static void UnregisterGraphicClass() {
    UnregisterGraphicClass(typeid(T));
  }

  // The format registered for an extension (with or without its dot, any letter case).
  static std::optional<TFileFormat> FindFileFormat(const std::string& extension);
  // All formats, the latest registration first.
  static std::vector<TFileFormat> FileFormats();
};

}  // namespace vestrel
