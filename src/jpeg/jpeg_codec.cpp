#include "jpeg/jpeg_codec.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <typeinfo>

#include <jerror.h>

#include "jpeg/jconsts.h"
#include "platform/clock.h"
#include "platform/graphic.h"
#include "platform/stream.h"

namespace vestrel {

namespace {

TJpegCodecContext& ContextOf(j_common_ptr codec) {
  return *static_cast<TJpegCodecContext*>(codec->client_data);
}

// Leaves the codec for the armed CodecCall. Reaching this outside a CodecCall is a fault of
// the bridge: there is nowhere to go, so the program stops rather than run on in the codec.
[[noreturn]] void EscapeFromCodec(j_common_ptr codec) {
  TJpegCodecContext& context = ContextOf(codec);
  if (context.Escape == nullptr) std::abort();
  std::longjmp(*context.Escape, 1);
}

// error_exit: the codec's message code stays in the error manager for RaiseFailure.
[[noreturn]] void FailWithJpegError(j_common_ptr codec) {
  EscapeFromCodec(codec);
}

// output_message and format_message: warnings and traces are not shown.
void IgnoreMessage(j_common_ptr) {}

// emit_message: warnings and traces are dropped, but one is noted. When the Huffman decoder
// meets a marker (or the end of the data, which the source turns into one) before a scan's
// blocks are all there, it makes up the rest of the scan from nothing; unless the marker is a
// restart, after which the data goes on, the scan's data ends at the iMCU row being decoded.
void NoteMessage(j_common_ptr codec, int level) {
  if (level >= 0 || !codec->is_decompressor || codec->err->msg_code != JWRN_HIT_MARKER) return;
  const auto& decompress = *reinterpret_cast<j_decompress_ptr>(codec);
  if (decompress.unread_marker >= JPEG_RST0 && decompress.unread_marker <= JPEG_RST0 + 7) return;
  TJpegDataEnd& end = ContextOf(codec).DataEnd;
  if (decompress.input_scan_number == end.LastScan) return;  // the scan ended already
  end.LastScan = decompress.input_scan_number;
  ++end.Scans;
  end.Reach = std::max(end.Reach, decompress.input_iMCU_row + 1);
  end.Marker = decompress.unread_marker;
}
void IgnoreFormat(j_common_ptr, char* buffer) {
  buffer[0] = '\0';
}

// reset_error_mgr, called whenever the codec resets its input.
void ClearErrorState(j_common_ptr codec) {
  codec->err->msg_code = 0;
}

jpeg_error_mgr MakeErrorTemplate() {
  jpeg_error_mgr error;
  std::memset(&error, 0, sizeof error);
  error.error_exit = FailWithJpegError;
  error.emit_message = NoteMessage;
  error.output_message = IgnoreMessage;
  error.format_message = IgnoreFormat;
  error.reset_error_mgr = ClearErrorState;
  return error;
}

const jpeg_error_mgr kErrorTemplate = MakeErrorTemplate();

void PrepareCodecObject(TJpegCodecContext& context) {
  context.Error = kErrorTemplate;
  context.Common.err = &context.Error;
  context.Common.client_data = &context;
}

// Runs action; an exception it raises is kept in the context and false comes back, so that the
// caller can leave the codec before the exception goes on.
template <class Action>
bool CaughtInCodec(TJpegCodecContext& context, Action action) noexcept {
  try {
    action();
    return true;
  } catch (...) {
    context.Pending = std::current_exception();
    return false;
  }
}

void FireProgress(TJpegCodecContext& context) {
  j_common_ptr codec = &context.Common;
  jpeg_progress_mgr* progress = codec->progress;
  if (progress == nullptr || context.ReportTo == nullptr) return;

  const uint32_t now = GetTickCount();
  if (now - context.LastReportTick < 500) return;
  const uint32_t previous_tick = context.LastReportTick;
  context.LastReportTick = now;
  if (previous_tick == 0) return;  // the first call of an operation only starts the clock

  TRect rect;
  if (codec->is_decompressor) {
    const jpeg_decompress_struct& d = context.Decompress;
    rect = Rect(0, static_cast<int32_t>(context.LastReportRow),
                static_cast<int32_t>(d.output_width), static_cast<int32_t>(d.output_scanline));
    if (d.output_scanline < context.LastReportRow)  // a new output pass started at the top
      rect.Bottom = static_cast<int32_t>(d.output_height);
  }

  if (progress->pass_limit <= 0 || progress->total_passes <= 0) return;
  const double done =
      (static_cast<double>(progress->pass_counter) / static_cast<double>(progress->pass_limit) +
       progress->completed_passes) *
      100.0 / progress->total_passes;
  const auto percent = static_cast<int32_t>(std::trunc(std::fmin(std::fmax(done, 0.0), 100.0)));
  if (percent == context.LastPercent) return;
  context.LastPercent = percent;
  if (codec->is_decompressor) context.LastReportRow = context.Decompress.output_scanline;

  context.ReportTo->Progress(*context.ReportTo, TProgressStage::psRunning,
                             static_cast<uint8_t>(percent), rect.Bottom - rect.Top >= 4, rect, "");
}

// ---- Stream source ----

struct TStreamSource {
  jpeg_source_mgr Manager;  // first: the codec sees only this part
  TStream* Stream;          // none when the bytes were handed over from memory
  JOCTET* Buffer;
  bool StartOfFile;
};

// Supplied when the data ends: an end-of-image marker lets truncated data decode to its end.
const JOCTET kEndOfImage[2] = {0xFF, JPEG_EOI};

TStreamSource& SourceOf(j_decompress_ptr codec) {
  return *reinterpret_cast<TStreamSource*>(codec->src);
}

void InitSource(j_decompress_ptr codec) {
  TStreamSource& source = SourceOf(codec);
  source.StartOfFile = source.Manager.bytes_in_buffer == 0;
}

boolean FillInputBuffer(j_decompress_ptr codec) {
  TStreamSource& source = SourceOf(codec);
  int32_t got = 0;
  if (source.Stream && !CaughtInCodec(ContextOf(reinterpret_cast<j_common_ptr>(codec)), [&] {
        got = source.Stream->Read(source.Buffer, kCodecBufferSize);
      }))
    EscapeFromCodec(reinterpret_cast<j_common_ptr>(codec));
  if (got <= 0) {
    if (source.StartOfFile) ERREXIT(codec, JERR_INPUT_EMPTY);
    WARNMS(codec, JWRN_JPEG_EOF);
    source.Manager.next_input_byte = kEndOfImage;
    source.Manager.bytes_in_buffer = sizeof kEndOfImage;
  } else {
    source.Manager.next_input_byte = source.Buffer;
    source.Manager.bytes_in_buffer = static_cast<size_t>(got);
  }
  source.StartOfFile = false;
  return TRUE;
}

void SkipInputData(j_decompress_ptr codec, long count) {
  if (count <= 0) return;
  jpeg_source_mgr& manager = SourceOf(codec).Manager;
  while (count > static_cast<long>(manager.bytes_in_buffer)) {
    count -= static_cast<long>(manager.bytes_in_buffer);
    FillInputBuffer(codec);
  }
  manager.next_input_byte += count;
  manager.bytes_in_buffer -= static_cast<size_t>(count);
}

void TermSource(j_decompress_ptr) {}

// ---- Stream destination ----

struct TStreamDestination {
  jpeg_destination_mgr Manager;  // first: the codec sees only this part
  TStream* Stream;
  JOCTET* Buffer;
};

TStreamDestination& DestinationOf(j_compress_ptr codec) {
  return *reinterpret_cast<TStreamDestination*>(codec->dest);
}

void InitDestination(j_compress_ptr codec) {
  TStreamDestination& destination = DestinationOf(codec);
  destination.Buffer = static_cast<JOCTET*>((*codec->mem->alloc_small)(
      reinterpret_cast<j_common_ptr>(codec), JPOOL_IMAGE, kCodecBufferSize));
  destination.Manager.next_output_byte = destination.Buffer;
  destination.Manager.free_in_buffer = kCodecBufferSize;
}

// Writes the first count bytes of the buffer; anything short of all of them is a write error.
void WriteBuffered(j_compress_ptr codec, int32_t count) {
  TStreamDestination& destination = DestinationOf(codec);
  int32_t written = 0;
  if (!CaughtInCodec(ContextOf(reinterpret_cast<j_common_ptr>(codec)),
                     [&] { written = destination.Stream->Write(destination.Buffer, count); }))
    EscapeFromCodec(reinterpret_cast<j_common_ptr>(codec));
  if (written != count) ERREXIT(codec, JERR_FILE_WRITE);
}

boolean EmptyOutputBuffer(j_compress_ptr codec) {
  WriteBuffered(codec, kCodecBufferSize);
  TStreamDestination& destination = DestinationOf(codec);
  destination.Manager.next_output_byte = destination.Buffer;
  destination.Manager.free_in_buffer = kCodecBufferSize;
  return TRUE;
}

void TermDestination(j_compress_ptr codec) {
  const auto count =
      static_cast<int32_t>(kCodecBufferSize - DestinationOf(codec).Manager.free_in_buffer);
  if (count > 0) WriteBuffered(codec, count);
}

}  // namespace

void RaiseJpegError(int message_code) {
  throw EJPEG(Format(jconsts::sJPEGError, message_code));
}

TJpegCodecContext::TJpegCodecContext() {
  std::memset(&Error, 0, sizeof Error);
  std::memset(&ProgressRecord, 0, sizeof ProgressRecord);
  std::memset(&Decompress, 0, sizeof Decompress);
  std::memset(&Compress, 0, sizeof Compress);
}

TJpegCodecContext::~TJpegCodecContext() {
  ReleaseCodec(*this);
}

void PrepareDecompressor(TJpegCodecContext& context) {
  PrepareCodecObject(context);
  CodecCall(context, [&] {
    jpeg_CreateDecompress(&context.Decompress, JPEG_LIB_VERSION, sizeof context.Decompress);
  });
}

void PrepareCompressor(TJpegCodecContext& context) {
  PrepareCodecObject(context);
  CodecCall(context, [&] {
    jpeg_CreateCompress(&context.Compress, JPEG_LIB_VERSION, sizeof context.Compress);
  });
}

void InstallProgressMonitor(TJpegCodecContext& context, TGraphic* report_to) {
  context.ProgressRecord.progress_monitor = ReportCodecProgress;
  context.ReportTo = report_to;
  context.Common.progress = &context.ProgressRecord;
}

void RemoveProgressMonitor(TJpegCodecContext& context) {
  context.Common.progress = nullptr;
}

void ReleaseCodec(TJpegCodecContext& context) {
  if (context.Common.err != nullptr) {
    jpeg_destroy(&context.Common);
    context.Common.err = nullptr;
  }
}

void LimitCodecMemory(TJpegCodecContext& context) {
  jpeg_decompress_struct& codec = context.Decompress;
  // The coefficients cover the picture at full size, whatever the output scale.
  const double pixels = static_cast<double>(codec.image_width) * codec.image_height;
  const double whole_image =
      std::min(static_cast<double>(kCodecMemoryLimit), pixels * kWholeImageBytesPerPixel);
  // Without backing store, whatever does not fit is the codec's no-backing-store error.
  codec.mem->max_memory_to_use = static_cast<long>(whole_image) + kCodecWorkingMemory;
}

void CheckScanLimits(TJpegCodecContext& context) {
  const jpeg_decompress_struct& codec = context.Decompress;
  if (codec.input_scan_number <= context.Scans.Scans) return;
  context.Scans.Scans = codec.input_scan_number - 1;
  CountScan(context.Scans, CurrentScanBlocks(codec), PictureBlocks(codec));
}

void ReportCodecProgress(j_common_ptr codec) {
  TJpegCodecContext& context = ContextOf(codec);
  if (!CaughtInCodec(context, [&] {
        // The codec calls its monitor before every step of taking in a multi-scan file.
        if (codec->is_decompressor) CheckScanLimits(context);
        FireProgress(context);
      }))
    EscapeFromCodec(codec);
}

void AttachStreamSource(TJpegCodecContext& context, TStream& stream) {
  j_decompress_ptr codec = &context.Decompress;
  auto* source = CodecCall(context, [&] {
    return static_cast<TStreamSource*>(
        (*codec->mem->alloc_small)(&context.Common, JPOOL_PERMANENT, sizeof(TStreamSource)));
  });
  source->Manager.init_source = InitSource;
  source->Manager.fill_input_buffer = FillInputBuffer;
  source->Manager.skip_input_data = SkipInputData;
  source->Manager.resync_to_restart = jpeg_resync_to_restart;
  source->Manager.term_source = TermSource;
  source->StartOfFile = true;
  codec->src = &source->Manager;
  if (typeid(stream) == typeid(TMemoryStream)) {
    // Bytes that lie in memory already go to the codec as they are, all at once: no copy, and
    // the codec's fast Huffman decoder has its data buffered to the end. (A stream derived from
    // it may read differently, and is read through the buffer.)
    auto* memory = static_cast<TMemoryStream*>(&stream);
    const int64_t position = std::min(memory->Position(), memory->DataSize());
    source->Stream = nullptr;
    source->Buffer = nullptr;
    source->Manager.next_input_byte = memory->Memory() + position;
    source->Manager.bytes_in_buffer = static_cast<size_t>(memory->DataSize() - position);
    memory->Seek(0, SeekOrigin::End);
    return;
  }
  source->Stream = &stream;
  source->Buffer = CodecCall(context, [&] {
    return static_cast<JOCTET*>(
        (*codec->mem->alloc_small)(&context.Common, JPOOL_PERMANENT, kCodecBufferSize));
  });
  source->Manager.bytes_in_buffer = 0;
  source->Manager.next_input_byte = nullptr;
}

void AttachStreamDestination(TJpegCodecContext& context, TStream& stream) {
  j_compress_ptr codec = &context.Compress;
  auto* destination = CodecCall(context, [&] {
    return static_cast<TStreamDestination*>(
        (*codec->mem->alloc_small)(&context.Common, JPOOL_PERMANENT, sizeof(TStreamDestination)));
  });
  destination->Stream = &stream;
  destination->Buffer = nullptr;
  destination->Manager.init_destination = InitDestination;
  destination->Manager.empty_output_buffer = EmptyOutputBuffer;
  destination->Manager.term_destination = TermDestination;
  codec->dest = &destination->Manager;
}

namespace codec_detail {

bool RunArmed(TJpegCodecContext& context, void (*step)(void*), void* argument) {
  std::jmp_buf escape;
  std::jmp_buf* const outer = context.Escape;
  context.Escape = &escape;
  if (setjmp(escape) != 0) {
    context.Escape = outer;
    return false;
  }
  step(argument);
  context.Escape = outer;
  return true;
}

void RaiseFailure(TJpegCodecContext& context) {
  if (context.Pending) {
    std::exception_ptr pending = context.Pending;
    context.Pending = nullptr;
    std::rethrow_exception(pending);
  }
  RaiseJpegError(context.Error.msg_code);
}

}  // namespace codec_detail

}  // namespace vestrel
