// The host's state streams, read and written whole: a stream may take or give fewer bytes than
// asked for in each call, so both loop until done.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "clap/ClapAbi.h"

// Reads until the stream's end (a read of 0). False on a null stream, a read error (-1 or any
// other negative count), a count larger than asked for, or more than limit bytes; bytes then
// holds what was read so far and must not be used.
bool ReadWholeStream(const clap_abi::clap_istream* stream, std::size_t limit, std::vector<std::uint8_t>* bytes);
// Writes all size bytes. False on a null stream, a write error (a negative count), a count
// larger than offered, or a write that takes nothing (0), which would never finish.
bool WriteWholeStream(const clap_abi::clap_ostream* stream, const std::uint8_t* data, std::size_t size);
