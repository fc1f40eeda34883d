#include "gui/IniDocument.h"

#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#ifdef _WIN32
#include "gui/Windows_UTF_Converter.h"
#endif

namespace {

// Opens a file by its UTF-8 name. Windows' narrow fopen reads names in the ANSI code page,
// which would miss user folders with non-ASCII names, so the wide call is used there.
FILE* OpenByUtf8Name(const std::string& name, const char* mode) {
#ifdef _WIN32
  // An empty or unconvertible name becomes the empty wide name, which no file has.
  return _wfopen(Windows_UTF_Converter::Utf8ToUtf16(name.c_str()).c_str(),
                 Windows_UTF_Converter::Utf8ToUtf16(mode).c_str());
#else
  return std::fopen(name.c_str(), mode);
#endif
}

enum class ReadOutcome { Read, Missing, Unreadable };

ReadOutcome ReadWholeFile(const std::string& name, std::string& bytes) {
  bytes.clear();
  FILE* file = OpenByUtf8Name(name, "rb");
  if (!file) return errno == ENOENT ? ReadOutcome::Missing : ReadOutcome::Unreadable;
  ReadOutcome outcome = ReadOutcome::Unreadable;
  if (std::fseek(file, 0, SEEK_END) == 0) {
    long size = std::ftell(file);
    if (size >= 0 && size <= IniDocument::kMaxFileBytes && std::fseek(file, 0, SEEK_SET) == 0) {
      bytes.resize(static_cast<std::size_t>(size));
      std::size_t got = size > 0 ? std::fread(&bytes[0], 1, bytes.size(), file) : 0;
      // A directory opens but fails to read; a file that shrank meanwhile reads short.
      if (!std::ferror(file) && got == bytes.size()) outcome = ReadOutcome::Read;
    }
  }
  std::fclose(file);
  if (outcome != ReadOutcome::Read) bytes.clear();
  return outcome;
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

void IniDocument::Clear() {
  lines_.clear();
  sections_.clear();
}

void IniDocument::LoadFile(Headerless headerless) {
  Clear();
  std::string bytes;
  ReadOutcome outcome = ReadWholeFile(fileName_, bytes);
  unreadable_ = outcome == ReadOutcome::Unreadable;
  if (unreadable_) return;

  // Split at each LF; a CR before it stays in the line, nothing follows a final LF.
  std::size_t start = 0;
  while (start < bytes.size()) {
    std::size_t end = bytes.find('\n', start);
    if (end == std::string::npos) end = bytes.size();
    lines_.push_back(bytes.substr(start, end - start));
    start = end + 1;
  }
  IndexSections();
  if (sections_.empty() && headerless == Headerless::kEmpty) {
    Clear();
    SaveFile();
  }
}

void IniDocument::IndexSections() {
  sections_.clear();
  const int count = LineCount();
  for (int i = 0; i < count; ++i) {
    const std::string& line = lines_[static_cast<std::size_t>(i)];
    if (line.find('[') == std::string::npos) continue;
    if (!sections_.empty()) sections_.back().lastLine = i - 1;
    // The name is the header without its first and last character: "[gui]" names "gui".
    std::string name = line.size() >= 2 ? line.substr(1, line.size() - 2) : std::string();
    sections_.push_back(Section{name, i, count - 1});
  }
}

const IniDocument::Section* IniDocument::FindSection(const std::string& name) const {
  for (const Section& section : sections_) {
    if (section.name == name) return &section;
  }
  return nullptr;
}

int IniDocument::FindKeyLine(const Section& section, const std::string& key) const {
  const std::string pattern = key + "=";
  for (int i = section.firstLine + 1; i <= section.lastLine; ++i) {
    if (lines_[static_cast<std::size_t>(i)].find(pattern) != std::string::npos) return i;
  }
  return -1;
}

std::string IniDocument::GetText(const std::string& section, const std::string& key,
                                 const std::string& defaultValue) const {
  const Section* found = FindSection(section);
  if (!found) return defaultValue;
  int lineIndex = FindKeyLine(*found, key);
  if (lineIndex < 0) return defaultValue;
  const std::string& line = lines_[static_cast<std::size_t>(lineIndex)];
  return line.substr(line.find(key + "=") + key.size() + 1);
}

void IniDocument::SetText(const std::string& section, const std::string& key,
                          const std::string& value) {
  const Section* found = FindSection(section);
  if (!found) {
    lines_.push_back("[" + section + "]");
    int header = LineCount() - 1;
    sections_.push_back(Section{section, header, header});
    found = &sections_.back();
  }
  const std::string keyLine = key + "=" + value;
  int lineIndex = FindKeyLine(*found, key);
  if (lineIndex >= 0) {
    lines_[static_cast<std::size_t>(lineIndex)] = keyLine;
    return;
  }
  const int insertAt = found->lastLine + 1;
  lines_.insert(lines_.begin() + insertAt, keyLine);
  // This section grows by one line; every later section moves down by one.
  for (Section& other : sections_) {
    if (&other == found) {
      ++other.lastLine;
    } else if (other.firstLine >= insertAt) {
      ++other.firstLine;
      ++other.lastLine;
    }
  }
}

bool IniDocument::SaveFile() const {
  if (unreadable_) return false;
  // The file is rewritten in place and then cut to length: truncating it to zero first makes
  // some file systems flush it on close, which costs milliseconds on every drag step.
  FILE* file = OpenByUtf8Name(fileName_, "r+b");
  if (!file) file = OpenByUtf8Name(fileName_, "wb");
  if (!file) return false;
  long oldSize = 0;
  if (std::fseek(file, 0, SEEK_END) == 0) oldSize = std::ftell(file);
  std::rewind(file);
  bool ok = true;
  std::uintmax_t written = 0;
  for (const std::string& line : lines_) {
    if (std::fwrite(line.data(), 1, line.size(), file) != line.size()) ok = false;
    if (std::fputc('\n', file) == EOF) ok = false;
    written += line.size() + 1;
  }
  if (std::fclose(file) != 0) ok = false;
  if (ok && oldSize > 0 && static_cast<std::uintmax_t>(oldSize) > written) {
    std::error_code error;
    std::filesystem::resize_file(std::filesystem::u8path(fileName_), written, error);
    if (error) ok = false;
  }
  return ok;
}

std::string IniDocument::FormatNumber(double value) {
  char text[64];
  auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::general, 6);
  return std::string(text, result.ptr);
}

double IniDocument::ParseNumber(const std::string& text) {
  const char* first = text.c_str();
  const char* last = first + text.size();
  while (first < last && IsBlank(*first)) ++first;
  if (first < last && *first == '+') ++first;  // from_chars takes no plus sign
  double value = 0.0;
  auto result = std::from_chars(first, last, value, std::chars_format::general);
  return result.ec == std::errc() ? value : 0.0;
}

double IniDocument::GetNumber(const std::string& section, const std::string& key,
                              double defaultValue) const {
  return ParseNumber(GetText(section, key, FormatNumber(defaultValue)));
}

void IniDocument::SetNumber(const std::string& section, const std::string& key, double value) {
  SetText(section, key, FormatNumber(value));
}
