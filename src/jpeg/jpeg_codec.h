// The bridge between the JPEG graphic and the libjpeg codec.
//
// One TJpegCodecContext serves one decode, encode or size computation: it holds the codec object
// with its error manager and progress monitor, and releases the codec when it goes out of scope.
//
// libjpeg reports a fatal error by calling error_exit, which must not return. A C++ exception
// must never unwind through the codec's C frames, so every codec call goes through CodecCall:
// it arms a setjmp point, error_exit leaves the codec by longjmp back to it, and only then, in
// plain C++, EJPEG is raised. Exceptions raised by our own callbacks inside the codec (progress
// handlers, stream access) are caught in the callback, the codec is left the same way, and the
// exception is raised again once the codec is out of the way.
#pragma once

#include <csetjmp>
#include <cstdint>
#include <cstdio>  // jpeglib.h needs FILE and size_t
#include <exception>
#include <type_traits>

#include <jpeglib.h>

#include "jpeg/jpeg_scans.h"
#include "platform/exceptions.h"

namespace vestrel {

class TGraphic;
class TStream;

// Codec failures.
class EJPEG : public EInvalidGraphic {
 public:
  using EInvalidGraphic::EInvalidGraphic;
};

// Raises EJPEG "JPEG error #%d" with a codec message code.
[[noreturn]] void RaiseJpegError(int message_code);

// The codec's whole-image buffers (the coefficients of progressive and other multi-scan files,
// the picture the two-pass quantizer keeps) take at most kWholeImageBytesPerPixel bytes per
// pixel of the picture, and never more than kCodecMemoryLimit: three full-resolution components
// of coefficients take 6 bytes per pixel, so a decode holds little more than its picture three
// times over. Beyond that the codec asks for backing store, which is its no-backing-store
// error, before it allocates the buffers (see LimitCodecMemory).
constexpr int64_t kCodecMemoryLimit = int64_t{1} << 30;
constexpr double kWholeImageBytesPerPixel = 6.5;
// What the codec may hold besides (row buffers, tables), whatever the picture's size.
constexpr int64_t kCodecWorkingMemory = int64_t{32} << 20;

// Size of the buffers of the stream source and destination. The codec's fast Huffman decoder
// runs only while 512 bytes per block of an MCU (up to 5 KiB) are buffered: a buffer many times
// that keeps it on the fast path for nearly all of the data.
constexpr int32_t kCodecBufferSize = 64 * 1024;

// Where the scans' data ran out: how many scans the decoder had to finish without data, how
// many iMCU rows from the top the furthest of them had data for, and the marker the last of
// them met (an end of image where the data itself ran out).
struct TJpegDataEnd {
  int32_t Scans = 0;
  int32_t LastScan = 0;
  JDIMENSION Reach = 0;
  int Marker = 0;
};

struct TJpegCodecContext {
  TJpegCodecContext();
  ~TJpegCodecContext();
  TJpegCodecContext(const TJpegCodecContext&) = delete;
  TJpegCodecContext& operator=(const TJpegCodecContext&) = delete;

  jpeg_error_mgr Error;
  jpeg_progress_mgr ProgressRecord;
  // The graphic whose Progress is fired; none means no reports.
  TGraphic* ReportTo = nullptr;
  int32_t LastPercent = 0;
  uint32_t LastReportTick = 0;  // GetTickCount at the last report, 0 before the first call
  uint32_t LastReportRow = 0;   // output_scanline at the last report (decompression)
  // The settings of a progressive display's final pass (see the decoder).
  J_DCT_METHOD FinalDctMethod = JDCT_ISLOW;
  bool FinalTwoPass = false;
  J_DITHER_MODE FinalDither = JDITHER_NONE;
  // The scans the codec has taken in so far (see CheckScanLimits).
  TScanTally Scans;
  TJpegDataEnd DataEnd;

  union {
    jpeg_common_struct Common;
    jpeg_decompress_struct Decompress;
    jpeg_compress_struct Compress;
  };

  // Where a failing codec call escapes to (set only while a call runs), and an exception that
  // a callback caught inside the codec.
  std::jmp_buf* Escape = nullptr;
  std::exception_ptr Pending;
};

// Creates the codec object of a fresh context with the bridge's error manager.
void PrepareDecompressor(TJpegCodecContext& context);
void PrepareCompressor(TJpegCodecContext& context);
// Progress reports of the codec go to report_to's Progress (throttled, see ReportCodecProgress).
void InstallProgressMonitor(TJpegCodecContext& context, TGraphic* report_to);
void RemoveProgressMonitor(TJpegCodecContext& context);
// Destroys the codec object if it was created; calling it again does nothing.
void ReleaseCodec(TJpegCodecContext& context);

// The codec reads the JPEG bytes from stream, from its current position, through a
// kCodecBufferSize buffer; the bytes of a plain TMemoryStream it takes as they lie in memory
// (the stream must then stay unchanged while the codec reads). No data at all is the codec's
// empty-input error; data that ends early is completed with an end-of-image marker (the codec
// warns, and warnings are ignored).
void AttachStreamSource(TJpegCodecContext& context, TStream& stream);
// The codec writes the JPEG bytes to stream through a kCodecBufferSize buffer; a short write is
// the codec's file-write error.
void AttachStreamDestination(TJpegCodecContext& context, TStream& stream);

// For a decompressor whose header has been read: tells the codec's memory manager how much it
// may hold, so that jpeg_start_decompress refuses whole-image buffers beyond the limits above.
void LimitCodecMemory(TJpegCodecContext& context);

// For a decompressor taking in scans: counts a scan that the codec has started since the last
// call (see CountScan). The progress monitor calls it inside the codec; a decode that takes in
// input itself (jpeg_consume_input) calls it after each step.
void CheckScanLimits(TJpegCodecContext& context);

// The progress monitor installed by InstallProgressMonitor (exposed for tests).
void ReportCodecProgress(j_common_ptr codec);

namespace codec_detail {
bool RunArmed(TJpegCodecContext& context, void (*step)(void*), void* argument);
[[noreturn]] void RaiseFailure(TJpegCodecContext& context);
}  // namespace codec_detail

// Runs call (a lambda that calls the codec) with the codec's error exit armed and returns its
// result; a codec failure raises EJPEG, an exception caught in a callback is raised again.
// The call must keep no object with a destructor alive while the codec runs: a failure leaves
// its frame by longjmp.
template <class Call>
auto CodecCall(TJpegCodecContext& context, Call call) -> decltype(call()) {
  using Result = decltype(call());
  if constexpr (std::is_void_v<Result>) {
    if (!codec_detail::RunArmed(
            context, [](void* step) { (*static_cast<Call*>(step))(); }, &call))
      codec_detail::RaiseFailure(context);
  } else {
    static_assert(std::is_trivially_destructible_v<Result>);
    struct Step {
      Call* call;
      Result result;
    } step{&call, Result{}};
    if (!codec_detail::RunArmed(
            context,
            [](void* argument) {
              auto* s = static_cast<Step*>(argument);
              s->result = (*s->call)();
            },
            &step))
      codec_detail::RaiseFailure(context);
    return step.result;
  }
}

}  // namespace vestrel
