/*
 * Moves a plug-in's state between memory and the host's streams, checking each count the host
 * returns before using it as a size or offset.
 */
#include "clap/ClapStateStream.h"

namespace {
constexpr std::size_t kReadPiece = 4096;
}

bool ReadWholeStream(const clap_abi::clap_istream* stream, std::size_t limit, std::vector<std::uint8_t>* bytes) {
  if (!stream || !stream->read || !bytes) return false;
  bytes->clear();
  for (;;) {
    const std::size_t had = bytes->size();
    // Checked before growing, so bytes overshoots limit by at most one piece: with limit 5000,
    // full reads reach 4096, then 8192, and the next pass stops here.
    if (had > limit) return false;
    bytes->resize(had + kReadPiece);
    const std::int64_t count = stream->read(stream, bytes->data() + had, kReadPiece);
    if (count < 0 || static_cast<std::uint64_t>(count) > kReadPiece) return false;
    bytes->resize(had + static_cast<std::size_t>(count));
    if (count == 0) return bytes->size() <= limit;
  }
}

bool WriteWholeStream(const clap_abi::clap_ostream* stream, const std::uint8_t* data, std::size_t size) {
  // Null data is accepted with size 0: the loop is skipped and the result is true.
  if (!stream || !stream->write || (!data && size > 0)) return false;
  std::size_t written = 0;
  while (written < size) {
    const std::uint64_t left = size - written;
    const std::int64_t count = stream->write(stream, data + written, left);
    if (count <= 0 || static_cast<std::uint64_t>(count) > left) return false;
    written += static_cast<std::size_t>(count);
  }
  return true;
}
