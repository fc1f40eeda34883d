#include "tools/qmctl/MidiFileWriter.h"

#include "core/SafeFile.h"

namespace {

void PutBigEndian(std::vector<std::uint8_t>& bytes, std::uint32_t value, int count) {
  for (int shift = 8 * (count - 1); shift >= 0; shift -= 8) bytes.push_back(static_cast<std::uint8_t>(value >> shift));
}

void PutText(std::vector<std::uint8_t>& bytes, const char* text) {
  for (; *text; ++text) bytes.push_back(static_cast<std::uint8_t>(*text));
}

// A delta time: seven bits a byte, most significant first, the high bit set on all but the last.
void PutVariableLength(std::vector<std::uint8_t>& bytes, std::uint32_t value) {
  std::uint8_t groups[5];
  int count = 0;
  do {
    groups[count++] = static_cast<std::uint8_t>(value & 0x7F);
    value >>= 7;
  } while (value != 0);
  while (count > 1) bytes.push_back(static_cast<std::uint8_t>(groups[--count] | 0x80));
  bytes.push_back(groups[0]);
}

}  // namespace

namespace MidiFileWriter {

std::vector<std::uint8_t> Encode(const std::vector<IMidiMessage>& messages, int spacingMs) {
  std::vector<std::uint8_t> track;
  PutVariableLength(track, 0);
  track.insert(track.end(), {0xFF, 0x51, 0x03});  // tempo
  PutBigEndian(track, kMicrosecondsPerQuarter, 3);
  for (std::size_t i = 0; i < messages.size(); ++i) {
    PutVariableLength(track, i == 0 ? 0 : static_cast<std::uint32_t>(spacingMs));
    // Every byte in full: no running status, so each message stands on its own.
    track.insert(track.end(), {messages[i].status, messages[i].data1, messages[i].data2});
  }
  PutVariableLength(track, messages.empty() ? 0 : static_cast<std::uint32_t>(spacingMs));
  track.insert(track.end(), {0xFF, 0x2F, 0x00});  // end of track

  std::vector<std::uint8_t> file;
  PutText(file, "MThd");
  PutBigEndian(file, 6, 4);
  PutBigEndian(file, 0, 2);  // type 0
  PutBigEndian(file, 1, 2);  // one track
  PutBigEndian(file, kTicksPerQuarter, 2);
  PutText(file, "MTrk");
  PutBigEndian(file, static_cast<std::uint32_t>(track.size()), 4);
  file.insert(file.end(), track.begin(), track.end());
  return file;
}

bool WriteFile(const std::string& path, const std::vector<std::uint8_t>& bytes, std::string* reason) {
  // Paths as the command line gives them; the file is the user's, so it goes to the disk
  // before it replaces the old one.
  return SafeFile::Replace(path, SafeFile::PathText::kSystemCodePage, bytes.data(), bytes.size(),
                           SafeFile::Flush::kToDisk, reason);
}

}  // namespace MidiFileWriter
