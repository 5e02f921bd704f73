#include "platform/picture.h"

#include <algorithm>
#include <cctype>

namespace vestrel {

namespace {

std::vector<TFileFormat>& Registry() {
  static std::vector<TFileFormat> formats;
  return formats;
}

std::string Normalized(const std::string& extension) {
  std::string result = !extension.empty() && extension[0] == '.' ? extension.substr(1) : extension;
  for (char& c : result)
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return result;
}

}  // namespace

void TPicture::RegisterFileFormat(const std::string& extension, const std::string& description,
                                  std::type_index graphic_class, TGraphicFactory create) {
  std::vector<TFileFormat>& formats = Registry();
  formats.insert(formats.begin(),
                 TFileFormat{Normalized(extension), description, graphic_class, create});
}

void TPicture::UnregisterGraphicClass(std::type_index graphic_class) {
  std::vector<TFileFormat>& formats = Registry();
  formats.erase(
      std::remove_if(formats.begin(), formats.end(),
                     [&](const TFileFormat& f) { return f.GraphicClass == graphic_class; }),
      formats.end());
}

std::optional<TFileFormat> TPicture::FindFileFormat(const std::string& extension) {
  const std::string wanted = Normalized(extension);
  for (const TFileFormat& format : Registry())
    if (format.Extension == wanted) return format;
  return std::nullopt;
}

std::vector<TFileFormat> TPicture::FileFormats() {
  return Registry();
}

}  // namespace vestrel
