#include "gui/IniDocument.h"

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "core/SafeFile.h"


namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// A header is a whole line that, without blanks at either end, runs from '[' to ']'; its name
// is what lies between. A '[' anywhere else (a port named "USB MIDI [1]") is only text.
bool HeaderName(const std::string& line, std::string* name) {
  std::size_t first = 0, last = line.size();
  while (first < last && IsBlank(line[first])) ++first;
  while (last > first && IsBlank(line[last - 1])) --last;
  if (last - first < 2 || line[first] != '[' || line[last - 1] != ']') return false;
  *name = line.substr(first + 1, last - first - 2);
  return true;
}

// The folder part of a file name: up to the last separator; empty when there is none.
std::string FolderOf(const std::string& fileName) {
  const std::size_t separator = fileName.find_last_of("/\\");
  return separator == std::string::npos ? std::string() : fileName.substr(0, separator);
}

}  // namespace

void IniDocument::Clear() {
  lines_.clear();
  sections_.clear();
}

void IniDocument::LoadFile(Headerless headerless) {
  Clear();
  std::vector<std::uint8_t> content;
  const SafeFile::ReadResult read =
      SafeFile::ReadWhole(fileName_, SafeFile::PathText::kUtf8, static_cast<std::size_t>(kMaxFileBytes), &content, nullptr);
  unreadable_ = read == SafeFile::ReadResult::kTooLarge || read == SafeFile::ReadResult::kFailed;
  if (unreadable_) return;
  const std::string bytes(content.begin(), content.end());

  // Split at each LF; the CRs before it are dropped (files edited on Windows), nothing follows
  // a final LF. Dropping every one of them keeps a line the same after a write and a read.
  std::size_t start = 0;
  while (start < bytes.size()) {
    std::size_t end = bytes.find('\n', start);
    if (end == std::string::npos) end = bytes.size();
    std::size_t lineEnd = end;
    while (lineEnd > start && bytes[lineEnd - 1] == '\r') --lineEnd;
    lines_.push_back(bytes.substr(start, lineEnd - start));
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
    std::string name;
    if (!HeaderName(lines_[static_cast<std::size_t>(i)], &name)) continue;
    if (!sections_.empty()) sections_.back().lastLine = i - 1;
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
    if (lines_[static_cast<std::size_t>(i)].compare(0, pattern.size(), pattern) == 0) return i;
  }
  return -1;
}

std::string IniDocument::GetText(const std::string& section, const std::string& key,
                                 const std::string& defaultValue) const {
  const Section* found = FindSection(section);
  if (!found) return defaultValue;
  int lineIndex = FindKeyLine(*found, key);
  if (lineIndex < 0) return defaultValue;
  return lines_[static_cast<std::size_t>(lineIndex)].substr(key.size() + 1);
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

bool IniDocument::SaveFile(std::string* reason) const {
  std::string ignored;
  std::string& why = reason ? *reason : ignored;
  if (unreadable_) {
    why = "The file exists but could not be read, so it is left as it is";
    return false;
  }
  std::string bytes;
  for (const std::string& line : lines_) {
    bytes += line;
    bytes += '\n';
  }
  // A settings file is rewritten on every drag step: the move keeps it whole, and the disk
  // flush is left to the system.
  if (SafeFile::Replace(fileName_, SafeFile::PathText::kUtf8, bytes.data(), bytes.size(), SafeFile::Flush::kToSystem,
                        &why)) {
    return true;
  }
  // The first write makes the folder and every missing parent.
  const std::string folder = FolderOf(fileName_);
  if (folder.empty() || !SafeFile::MakeFolders(folder, &why)) return false;
  return SafeFile::Replace(fileName_, SafeFile::PathText::kUtf8, bytes.data(), bytes.size(), SafeFile::Flush::kToSystem,
                           &why);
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
