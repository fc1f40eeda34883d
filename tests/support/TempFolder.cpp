/*
 * Creates and removes the per-test folder and reads and writes whole files in binary mode, so no
 * line ending is translated.
 */
#include "support/TempFolder.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

TempFolder::TempFolder() {
  // A new folder of its own under the system's temporary folder; taken names are skipped.
  std::random_device random;
  const std::filesystem::path base = std::filesystem::temp_directory_path();
  for (int attempt = 0; attempt < 100 && path_.empty(); ++attempt) {
    const std::filesystem::path candidate = base / ("qmc-settings-" + std::to_string(random()));
    std::error_code error;
    // create_directory returns false for a name that already exists, so the loop draws another
    // number. After 100 failures the path stays empty.
    if (std::filesystem::create_directory(candidate, error)) path_ = candidate.string();
  }
}

TempFolder::~TempFolder() {
  std::error_code ignored;
  // The error code overload keeps a failed removal from throwing out of the destructor.
  if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
}

std::string ReadBytes(const std::string& path) {
  // A file that can't be opened reads as an empty string, the same as an empty file.
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

void WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

bool FileExists(const std::string& path) { return std::filesystem::exists(path); }
