// A popup menu as the editor describes it; the window turns it into a native menu.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class IMenuList;

enum IMenuFlags : int32_t { kMenuGreyed = 1, kMenuDisabled = 2, kMenuChecked = 4, kMenuSeparator = 8 };

struct IMenuEntry {
  std::string text;
  std::unique_ptr<IMenuList> submenu;
  int32_t flags = 0;

  IMenuEntry(const char* text, int32_t flags) : text(text ? text : ""), flags(flags) {}
  ~IMenuEntry();
  IMenuEntry(const IMenuEntry&) = delete;
  IMenuEntry& operator=(const IMenuEntry&) = delete;
};

class IMenuList {
 public:
  // 0 none; 1, 2 or 3 prefix each entry with its one-based position, "%1d: ", "%02d: ", "%03d: ".
  int32_t numbering = 0;
  int32_t chosen = -1;  // set by RunPopupMenu

  IMenuEntry* Append(const char* text, int32_t flags = 0);
  IMenuEntry* AppendSeparator() { return Append("", kMenuSeparator); }
  IMenuEntry* Insert(int position, const char* text, int32_t flags = 0);  // clamped into the list
  bool SetChecked(int position, bool checked);                            // false without such entry
  bool IsChecked(int position) const;

  int Count() const { return static_cast<int>(entries_.size()); }
  IMenuEntry* EntryAt(int position) const;
  // The text a native menu shows for an entry: the numbering prefix and the entry's text.
  std::string ShownText(int position) const;

 private:
  std::vector<std::unique_ptr<IMenuEntry>> entries_;
};
