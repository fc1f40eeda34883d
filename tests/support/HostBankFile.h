// A bank file as a host writes one for a plug-in that announces chunks, by the published
// layout: CcnK, the byte size of what follows, FBCh, format version 2, the plug-in's ID and
// version, the program count, the current program, 124 reserved zero bytes, then the chunk's
// byte count and the chunk (all integers big-endian).
#pragma once

#include <cstdint>
#include <vector>

inline std::vector<std::uint8_t> HostBankFile(const std::vector<std::uint8_t>& chunk,
                                              std::uint32_t pluginId = 0x49706566 /* Ipef */,
                                              std::uint32_t formatVersion = 2) {
  std::vector<std::uint8_t> file;
  auto put = [&file](std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) file.push_back(static_cast<std::uint8_t>(value >> shift));
  };
  const auto chunkSize = static_cast<std::uint32_t>(chunk.size());
  put(0x43636E4B);             // CcnK
  put(152 + chunkSize);        // the bytes after this field
  put(0x46424368);             // FBCh
  put(formatVersion);
  put(pluginId);
  put(10000);                  // plug-in version
  put(1);                      // programs in the bank
  put(0);                      // current program (format version 2)
  file.resize(file.size() + 124, 0);
  put(chunkSize);
  file.insert(file.end(), chunk.begin(), chunk.end());
  return file;
}
