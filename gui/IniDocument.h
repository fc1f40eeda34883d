// A small INI-style settings document that keeps every line of its file as it was.
//
// The document holds the file as a list of lines (without their LF, and without a CR before
// it) and an index of the sections. A section header is a whole line that, without blanks at
// either end, runs from '[' to ']'; a key's line starts with the key and '='. A write changes
// or inserts exactly one line, so comments, other sections and unknown keys survive a rewrite
// (line ends become LF).
//
// Order of calls: SetFileName, LoadFile, then any Get/Set, then SaveFile. Every caller reloads
// before reading because other instances may have rewritten the file in the meantime.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

class IniDocument {
 public:
  // Files larger than this are treated as unreadable: they are neither parsed nor overwritten.
  static constexpr long kMaxFileBytes = 4L * 1024 * 1024;

  void SetFileName(const std::string& fileName) { fileName_ = fileName; }
  const std::string& FileName() const { return fileName_; }

  // Reads the file into lines and sections. A missing file, or one with no section header,
  // leaves an empty document and writes an empty file (creating it or truncating it).
  // A file that exists but cannot be read (or is too large) leaves an empty document and is
  // left untouched, also by later SaveFile calls, until a load succeeds.
  // With Headerless::kKeep a file without a section header keeps its lines instead (a file
  // that is not ours loses nothing; a later SetText appends its section after them).
  enum class Headerless { kEmpty, kKeep };
  void LoadFile(Headerless headerless = Headerless::kEmpty);

  // Value of the first line of the section that starts with key immediately followed by "=";
  // the rest of that line, any character but a line end. The section name must match exactly.
  std::string GetText(const std::string& section, const std::string& key,
                      const std::string& defaultValue) const;
  // Replaces the key's line, or inserts "key=value" as the section's last line, creating the
  // section at the end of the document when it is missing.
  void SetText(const std::string& section, const std::string& key, const std::string& value);

  // Numbers are written like printf's %g (six significant digits) and read as a decimal
  // floating-point number from the start of the value after leading blanks; a value without
  // a number reads as 0. Both ignore the process locale, so every instance agrees on the text.
  double GetNumber(const std::string& section, const std::string& key, double defaultValue) const;
  void SetNumber(const std::string& section, const std::string& key, double value);

  // Writes every line followed by one LF into a temporary file beside it and moves that over
  // the file (SafeFile::Replace), making the folder and its missing parents when needed.
  // Returns false, with the system's reason in reason, and leaves the file as it was, when it
  // cannot be written or was unreadable at load.
  bool SaveFile(std::string* reason = nullptr) const;

  int LineCount() const { return static_cast<int>(lines_.size()); }
  const std::string& Line(int index) const { return lines_[static_cast<std::size_t>(index)]; }

  static std::string FormatNumber(double value);
  static double ParseNumber(const std::string& text);

 private:
  struct Section {
    std::string name;
    int firstLine;  // the header line
    int lastLine;
  };

  void Clear();
  void IndexSections();
  const Section* FindSection(const std::string& name) const;
  int FindKeyLine(const Section& section, const std::string& key) const;

  std::vector<std::string> lines_;
  std::vector<Section> sections_;
  std::string fileName_;
  bool unreadable_ = false;  // the last load found a file it could not read: never overwrite it
};
