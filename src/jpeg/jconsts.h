// Message texts of the JPEG graphic.
#pragma once

namespace vestrel::jconsts {

// Format of EJPEG messages; the argument is the codec's message code.
inline constexpr const char* sJPEGError = "JPEG error #%d";
// Files whose scans would keep the decoder busy far beyond what their data shows.
inline constexpr const char* sTooManyScans = "JPEG file has more than %d scans";
inline constexpr const char* sScansCoverTooMuch = "JPEG scans cover the picture more than %d times";
inline constexpr const char* sChangeJPEGSize = "Cannot change the size of a JPEG image";
// Description of the picture file format.
inline constexpr const char* sJPEGImageFile = "JPEG Image File";

}  // namespace vestrel::jconsts
