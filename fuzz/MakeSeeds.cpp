// Writes the seed corpora of the fuzz targets, one folder each under the given folder: chunks,
// preset files and texts made by a fresh instance, settings documents, small PNG images of
// every colour type, and host scripts. Run by the build; nothing here is checked in.
#include <png.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/ProgramFileLayout.h"
#include "fuzz/FuzzPlugin.h"

namespace {
namespace fs = std::filesystem;
// Set once at the start of main and read by every Write, so no seed can be written before it holds
// the folder argument.
fs::path root;

// Makes the target's folder as needed and replaces a file of the same name, so a second run into
// the same folder renews the seeds.
void Write(const char* target, const std::string& name, const void* data, std::size_t size) {
  fs::create_directories(root / target);
  std::ofstream out(root / target / name, std::ios::binary);
  out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
}
// Takes the length from the string, not from a terminator, so preset files with zero bytes inside
// are written whole.
void Write(const char* target, const std::string& name, const std::string& text) { Write(target, name, text.data(), text.size()); }

// Puts the kind (1 program, 0 bank) in front of the chunk, because fuzz_state_chunk reads the low
// bit of its first byte as the kind. With no chunk to copy, the result is that one byte, so it is
// never empty.
std::vector<std::uint8_t> Chunk(AEffect* e, VstInt32 kind) {
  void* data = nullptr;
  const VstIntPtr length = e->dispatcher(e, effGetChunk, kind, 0, &data, 0.0f);
  std::vector<std::uint8_t> bytes(1 + static_cast<std::size_t>(length > 0 && data ? length : 0));
  bytes[0] = static_cast<std::uint8_t>(kind);
  if (bytes.size() > 1) std::memcpy(bytes.data() + 1, data, bytes.size() - 1);
  return bytes;
}

// A host's preset (FPCh) or bank (FBCh) file around a chunk (without Chunk's kind byte), by
// the published layouts: the bank's header is 156 bytes, the program's 56.
std::string HostFile(std::uint32_t format, const std::vector<std::uint8_t>& chunk) {
  using namespace ProgramFileLayout;
  const bool bank = format == kChunkBankMagic;
  std::string file;
  // Appends a 32-bit value with its highest byte first, whatever the machine's byte order:
  // 0x01020304 becomes 01 02 03 04.
  auto put = [&file](std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) file += static_cast<char>(value >> shift);
  };
  // Leaves out the kind byte. Chunk always returns at least that byte, so the subtraction cannot
  // wrap.
  const auto size = static_cast<std::uint32_t>(chunk.size() - 1);
  put(kChunkMagic);
  put(0);
  put(format);
  put(bank ? kLatestBankFormatVersion : kFormatVersion);
  put(fuzz::Plugin()->UniqueId());
  put(10000);
  put(1);
  // The seven values above take 28 bytes; zeros fill the rest of the header up to the size field.
  file.resize(bank ? kBankChunkSizeOffset : kChunkSizeOffset, '\0');
  put(size);
  file.append(chunk.begin() + 1, chunk.end());
  return file;
}

void Png(const std::string& name, png_uint_32 format, int width, int height) {
  png_image image;
  std::memset(&image, 0, sizeof(image));
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(width);
  image.height = static_cast<png_uint_32>(height);
  image.format = format;
  // The size macro reads width, height and format, so those must be set first. RGBA at 4 by 3
  // gives 48 bytes; 16-bit RGBA at 2 by 2 gives 32.
  std::vector<std::uint8_t> pixels(PNG_IMAGE_SIZE(image));
  for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<std::uint8_t>(i * 37 + 11);
  std::vector<png_byte> colormap(256 * 4);
  for (std::size_t i = 0; i < colormap.size(); ++i) colormap[i] = static_cast<png_byte>(i * 7);
  if (format & PNG_FORMAT_FLAG_COLORMAP) {
    image.colormap_entries = 16;
    // Pixels are indexes here and must stay below the 16 entries: the third byte, 2 * 37 + 11 =
    // 85, becomes 5.
    for (auto& p : pixels) p &= 15;
  }
  png_alloc_size_t size = 0;
  // With no buffer, libpng only reports the size needed; the second call then writes into a buffer
  // of that size.
  png_image_write_to_memory(&image, nullptr, &size, 0, pixels.data(), 0, colormap.data());
  std::vector<std::uint8_t> file(size);
  if (png_image_write_to_memory(&image, file.data(), &size, 0, pixels.data(), 0, colormap.data())) {
    Write("png", name, file.data(), size);
  }
  png_image_free(&image);
}
}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: fuzz_seeds FOLDER\n");
    return 2;
  }
  root = argv[1];
  AEffect* e = fuzz::Instance();
  IEffectVST* plugin = fuzz::Plugin();

  // Chunks, preset files and string seeds from a fresh instance and from one with values set.
  for (int variant = 0; variant < 3; ++variant) {
    // Variant 0 must come first, as all three share one instance and it needs the untouched
    // values. Variant 1 sets everything to 1; variant 2 cycles through seven steps from 0 to 1, so
    // parameter 9 gets 2/6.
    for (int i = 0; variant > 0 && i < e->numParams; ++i) e->setParameter(e, i, variant == 1 ? 1.0f : (i % 7) / 6.0f);
    const std::string n = std::to_string(variant);
    const auto program = Chunk(e, 1), bank = Chunk(e, 0);
    Write("state_chunk", "program" + n, program.data(), program.size());
    Write("state_chunk", "bank" + n, bank.data(), bank.size());
    // A passing file directly under the root, which the writes above have already created.
    const fs::path fxp = root / ("state" + n + ".fxp");
    plugin->SaveStateToFile(fxp.string().c_str());
    std::ifstream in(fxp, std::ios::binary);
    // The extra parentheses keep this from being parsed as a function declaration.
    const std::string file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    Write("preset_file", "state" + n + ".fxp", file);
    Write("controller_state", "state" + n + ".fxp", file);
    // qmctl reads every saved form: the file, and both chunks without the kind byte above.
    Write("qmctl_show", "state" + n + ".fxp", file);
    Write("qmctl_show", "program" + n, program.data() + 1, program.size() - 1);
    Write("qmctl_show", "bank" + n, bank.data() + 1, bank.size() - 1);
    // Hosts' preset and bank files of the plug-in's chunks.
    for (const char* target : {"preset_file", "qmctl_show"}) {
      Write(target, "host-preset" + n + ".fxp", HostFile(ProgramFileLayout::kChunkProgramMagic, program));
      Write(target, "host-bank" + n + ".fxb", HostFile(ProgramFileLayout::kChunkBankMagic, bank));
    }
    fs::remove(fxp);
  }
  char text[64];
  for (int i = 0; i < e->numParams; ++i) {
    e->dispatcher(e, effGetParamDisplay, i, 0, text, 0.0f);
    // fuzz_string2param takes the first byte modulo the parameter count plus 2, then subtracts 1,
    // so byte i + 1 selects parameter i. The texts show the values variant 2 left behind.
    Write("string2param", "param" + std::to_string(i), std::string(1, static_cast<char>(i + 1)) + text);
  }
  for (const char* t : {"0", "127", "0.5", "-3", "1e9", "on", "off", "HP"}) Write("string2param", std::string("text-") + t, std::string(1, '\x05') + t);

  Write("settings", "plain.ini", "[gui]\nguiscale=2\n");
  Write("settings", "crlf.ini", "[gui]\r\nguiscale=1.5\r\n");
  // The key abcguiscale ends in the wanted name, and so tests that keys are matched whole.
  Write("settings", "sections.ini", "; comment\n[other]\nkey=value\n[gui]\nabcguiscale=3\nguiscale=0.5\n[last]\n");
  Write("settings", "noheader.ini", "guiscale=2\n");
  Write("settings", "odd.ini", "[gui]\nguiscale=nan\n[gui]\nguiscale=-1e308\n");

  Png("rgba.png", PNG_FORMAT_RGBA, 4, 3);
  Png("rgb.png", PNG_FORMAT_RGB, 5, 2);
  Png("gray.png", PNG_FORMAT_GRAY, 3, 3);
  Png("gray-alpha.png", PNG_FORMAT_GA, 2, 2);
  Png("rgba16.png", PNG_FORMAT_LINEAR_RGB_ALPHA, 2, 2);
  Png("palette.png", PNG_FORMAT_RGBA_COLORMAP, 4, 4);

  // The process counts and block size stay within the limits of 8 and 4096 in fuzz_host_script, so
  // its Tame passes these lines unchanged.
  Write("host_script", "commands.hostscript",
        "set 4 1.0\nsettext \"Filter Mode\" HP\nget 6\nparams\nprocess 2 double\nmidi 90 3C 64 17\n"
        "samplerate 96000\nblocksize 64\nprocess 1 accumulate\necho done # comment\nclose\n");
  Write("host_script", "errors.hostscript", "set 99 0.5\nsettext 0 \"unclosed\nunknown command\n");
  std::printf("seeds written to %s\n", root.string().c_str());
  return 0;
}
