// What the fuzz targets share: one plug-in instance made through the module's entry and kept
// for the whole run (making one per input would measure the editor's construction, not the
// code under test), a scratch folder for the loaders that read files, and the invariant every
// target checks after each input.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "vst/IEffectVST.h"

namespace fuzz {

AEffect* Instance();
inline IEffectVST* Plugin() { return IEffectVST::FromEffect(Instance()); }

// This process's scratch folder, made on first use and removed at exit: in memory (/dev/shm)
// where there is such a folder, so inputs that the loaders read and write as files never
// wait for a disk (a save that flushes to disk would otherwise cost more than the code under
// test); else in the working folder.
const std::string& ScratchFolder();

// Writes the bytes to this process's scratch file and returns its path.
std::string WriteScratchFile(const std::uint8_t* data, std::size_t size, const char* extension);

// Stops the run (a finding) unless every host parameter reads within 0..1.
void ExpectParametersInRange();

[[noreturn]] inline void Finding(const char* what) {
  std::fprintf(stderr, "fuzz finding: %s\n", what);
  std::abort();
}

}  // namespace fuzz
