// A read-only stream that presents scattered byte ranges ("blocks") of other streams as one
// continuous stream, without copying them.
#pragma once

#include <cstdint>
#include <memory>

#include "buffers/ubuf.h"
#include "platform/stream.h"

namespace vestrel {

class TSeparatedStream : public TStream {
 public:
  int32_t Read(void* buffer, int32_t count) override;
  // Always raises: the stream is read-only.
  int32_t Write(const void* buffer, int32_t count) override;
  // Clamps the new position to 0 .. Size; never raises. From the end, a positive offset counts
  // back; unknown origins leave the position where it is.
  int64_t Seek(int64_t offset, SeekOrigin origin) override;

 protected:
  // The stream holding the bytes at the current logical position, already positioned at them,
  // and the index of the block that contains the position.
  virtual TStream& LocateSource(int32_t& index) = 0;

  void StartSeparations();
  void AddSeparation(int32_t size, int32_t offset);
  void EndSeparations();
  // The block that holds the current position: the last one whose start is not beyond it.
  int32_t CurrentBlock() const;
  int32_t BlockCount() const { return starts_.Count(); }

  int32_t position_ = 0;
  int32_t size_ = 0;
  TLongBuffer starts_;
  TLongBuffer sizes_;
  TLongBuffer offsets_;
  bool adding_ = false;
};

// All blocks lie in one source stream. The source's position is shared with others, so it is
// set again before every portion read.
class TStreamBlocksStream : public TSeparatedStream {
 public:
  // Reads from a source that stays with the caller.
  explicit TStreamBlocksStream(TStream& source) : source_(&source) {}
  // Reads from a source that the block stream owns and frees.
  explicit TStreamBlocksStream(std::unique_ptr<TStream> source)
      : owned_source_(std::move(source)), source_(owned_source_.get()) {}

  // Filling the list: BeginBlocks, one AddBlock per block in logical order, EndBlocks. Adding
  // outside that state, a negative offset or size, or a total past 2 GiB raises Exception and
  // leaves the list as it was. BeginBlocks again starts an empty list.
  void BeginBlocks() { StartSeparations(); }
  void AddBlock(int32_t offset, int32_t size);
  void EndBlocks() { EndSeparations(); }

 protected:
  TStream& LocateSource(int32_t& index) override;

 private:
  std::unique_ptr<TStream> owned_source_;
  TStream* source_;
};

}  // namespace vestrel
