/*
 * Gives the fuzz targets one live plug-in and a scratch file to feed its loaders. The instance and
 * the folder are each built on first use and then kept, so parameter values carry over from one
 * input to the next. Failures go through Finding, which aborts; abort runs no exit handlers, so a
 * finding leaves the scratch folder in place.
 */
#include "fuzz/FuzzPlugin.h"

#include <filesystem>

#include <fcntl.h>
#include <unistd.h>

#include "vst/PluginEntry.h"

namespace fuzz {
namespace {
VstIntPtr VSTCALLBACK Host(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void*, float) {
  return opcode == audioMasterProcessEvents ? 1 : 0;
}
}  // namespace

AEffect* Instance() {
  static AEffect* effect = [] {
    AEffect* e = CreatePluginInstance(&Host);
    if (!e) Finding("the entry made no instance");
    e->dispatcher(e, effOpen, 0, 0, nullptr, 0.0f);
    // The rate travels in the float argument, the block size below in the integer one.
    e->dispatcher(e, effSetSampleRate, 0, 0, nullptr, 44100.0f);
    e->dispatcher(e, effSetBlockSize, 0, 512, nullptr, 0.0f);
    return e;
  }();
  return effect;
}

namespace {
void RemoveScratchFolder() {
  std::error_code ignored;
  std::filesystem::remove_all(ScratchFolder(), ignored);
}

std::string MakeScratchFolder() {
  std::error_code ignored;
  const std::filesystem::path memory("/dev/shm");
  const std::filesystem::path base = std::filesystem::is_directory(memory, ignored) ? memory : std::filesystem::path(".");
  const std::filesystem::path made = base / ("qmc-fuzz-" + std::to_string(getpid()));
  std::filesystem::create_directories(made, ignored);
  if (!std::filesystem::is_directory(made, ignored)) Finding("cannot make the scratch folder");
  // Registered only once the folder exists; by exit ScratchFolder() just returns the stored path.
  std::atexit(RemoveScratchFolder);
  return made.string();
}
}  // namespace

const std::string& ScratchFolder() {
  // Never destroyed: the exit handler that removes the folder runs after static destructors.
  static const std::string* const folder = new std::string(MakeScratchFolder());
  return *folder;
}

// Each extension has one file, truncated on every call, so a path's content lasts only until the
// next call with that extension.
std::string WriteScratchFile(const std::uint8_t* data, std::size_t size, const char* extension) {
  const std::string path = ScratchFolder() + "/scratch" + extension;
  // Plain system calls: a stdio stream would allocate and fill a buffer for every input.
  const int file = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  if (file < 0) Finding("cannot write the scratch file");
  // write may take fewer bytes than asked, so the loop resumes at done; size 0 leaves an empty
  // file.
  for (std::size_t done = 0; done < size;) {
    const ssize_t wrote = ::write(file, data + done, size - done);
    if (wrote <= 0) Finding("cannot write the scratch file");
    done += static_cast<std::size_t>(wrote);
  }
  ::close(file);
  return path;
}

void ExpectParametersInRange() {
  AEffect* e = Instance();
  for (int i = 0; i < e->numParams; ++i) {
    const float value = e->getParameter(e, i);
    // Negated so that NaN, which fails both comparisons, is a finding too.
    if (!(value >= 0.0f && value <= 1.0f)) Finding("a parameter left 0..1");
  }
}

}  // namespace fuzz
