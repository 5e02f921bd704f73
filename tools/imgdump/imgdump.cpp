// imgdump INPUT [OUTPUT]: decodes an image file through the project's decoders and writes its
// pixel dump to OUTPUT or to standard output. Exit status 0 on success, 1 when the image cannot
// be decoded or the dump not written (the message goes to standard error, no OUTPUT is left),
// 2 for a usage error.
//
// imgdump --list LIST: does the same for each line "INPUT<TAB>OUTPUT" of the file LIST, in one
// process, and answers each on standard output with a line "STATUS<TAB>INPUT<TAB>MESSAGE"
// (status 0 or 1 as above, the message empty on success), flushed at once: a walk over many
// files pays for one program start, and a crash leaves the answers up to the file it met.
// Exit status 0 once the list is done, 2 when it cannot be read.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <exception>
#include <string>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#else
#include <sys/uio.h>
#include <unistd.h>

#include <vector>
#endif

#include "image_dump.h"
#include "platform/bitmap.h"

namespace {

#ifdef _WIN32
// Rows go out through a buffer of this size, so that a large picture takes a few dozen writes
// rather than a few for each row. (The C library takes the size only with a buffer given.)
constexpr size_t kOutputBuffer = size_t{256} << 10;
char output_buffer[kOutputBuffer];

bool WriteDumpTo(vestrel::TBitmap& bitmap, std::FILE* file) {
  std::setvbuf(file, output_buffer, _IOFBF, kOutputBuffer);
  return vestrel::WriteDump(bitmap, [file](const vestrel::TDumpPiece* pieces, size_t count) {
    for (size_t i = 0; i < count; ++i)
      if (std::fwrite(pieces[i].data, 1, pieces[i].size, file) != pieces[i].size) return false;
    return true;
  });
}
#else
// Writes a batch of pieces with gathering writes, the rows straight from the bitmap; a write may
// take only part of a batch, and the rest goes with the next.
bool WritePieces(int fd, const vestrel::TDumpPiece* pieces, size_t count) {
  std::vector<iovec> parts(count);
  for (size_t i = 0; i < count; ++i)
    parts[i] = {const_cast<uint8_t*>(pieces[i].data), pieces[i].size};
  for (size_t first = 0; first < count;) {
    const ssize_t written = writev(fd, &parts[first], static_cast<int>(count - first));
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    for (auto left = static_cast<size_t>(written); left > 0;) {
      const size_t taken = std::min(left, parts[first].iov_len);
      parts[first].iov_base = static_cast<char*>(parts[first].iov_base) + taken;
      parts[first].iov_len -= taken;
      left -= taken;
      if (parts[first].iov_len == 0) ++first;
    }
  }
  return true;
}

bool WriteDumpTo(vestrel::TBitmap& bitmap, std::FILE* file) {
  if (std::fflush(file) != 0) return false;
  const int fd = fileno(file);
  return vestrel::WriteDump(bitmap, [fd](const vestrel::TDumpPiece* pieces, size_t count) {
    return WritePieces(fd, pieces, count);
  });
}
#endif

// Decodes input and writes its dump to output (standard output when output is null); answers 0,
// or 1 with the reason in message and no output file left.
int DumpFile(const char* input, const char* output, std::string& message) {
  vestrel::TBitmap bitmap;
  try {
    vestrel::DecodeImageFile(input, bitmap);
  } catch (const std::exception& e) {
    message = e.what();
    return 1;
  }
  if (!output) {
#ifdef _WIN32
    _setmode(_fileno(stdout), _O_BINARY);
#endif
    if (!WriteDumpTo(bitmap, stdout) || std::fflush(stdout) != 0) {
      message = "Cannot write the dump to standard output";
      return 1;
    }
    return 0;
  }
  std::FILE* out = std::fopen(output, "wb");
  if (!out) {
    message = std::string("Cannot create ") + output;
    return 1;
  }
  const bool written = WriteDumpTo(bitmap, out);
  if (std::fclose(out) != 0 || !written) {
    std::remove(output);
    message = std::string("Cannot write ") + output;
    return 1;
  }
  return 0;
}

// One line per answer: tabs and line breaks in a message become spaces.
void Answer(int status, const std::string& input, std::string message) {
  std::replace_if(
      message.begin(), message.end(), [](char c) { return c == '\t' || c == '\n' || c == '\r'; },
      ' ');
  std::printf("%d\t%s\t%s\n", status, input.c_str(), message.c_str());
  std::fflush(stdout);
}

int DumpList(const char* list_path) {
  std::FILE* list = std::fopen(list_path, "rb");
  if (!list) {
    std::fprintf(stderr, "Cannot read %s\n", list_path);
    return 2;
  }
#ifdef _WIN32
  _setmode(_fileno(stdout), _O_BINARY);  // answers end in LF alone, as on the other systems
#endif
  std::string line;
  for (int c = 0; c != EOF;) {
    c = std::fgetc(list);
    if (c != '\n' && c != EOF) {
      line += static_cast<char>(c);
      continue;
    }
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty()) {
      const size_t tab = line.find('\t');
      const std::string input = line.substr(0, tab);
      std::string message = "expected INPUT<TAB>OUTPUT";
      int status = 1;
      if (tab != std::string::npos) {
        message.clear();
        status = DumpFile(input.c_str(), line.c_str() + tab + 1, message);
      }
      Answer(status, input, message);
    }
    line.clear();
  }
  const bool read = !std::ferror(list);
  std::fclose(list);
  if (!read) {
    std::fprintf(stderr, "Cannot read %s\n", list_path);
    return 2;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::string(argv[1]) == "--list") return DumpList(argv[2]);
  if (argc < 2 || argc > 3) {
    std::fprintf(stderr, "usage: imgdump INPUT [OUTPUT]\n       imgdump --list LIST\n");
    return 2;
  }
  std::string message;
  const int status = DumpFile(argv[1], argc == 3 ? argv[2] : nullptr, message);
  if (status != 0) std::fprintf(stderr, "%s\n", message.c_str());
  return status;
}
