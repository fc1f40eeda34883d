// Popup menu entries: appending, inserting, check marks and shown texts.
#include "gui/IMenuList.h"

#include <algorithm>
#include <cstdio>

// Entries are held through owning pointers, so the raw pointers handed out by Append, Insert and
// EntryAt stay valid while the list grows. The position-based methods go through EntryAt, whose
// null for a bad position becomes false or an empty string.
IMenuEntry::~IMenuEntry() = default;

IMenuEntry* IMenuList::Append(const char* text, int32_t flags) {
  entries_.push_back(std::make_unique<IMenuEntry>(text, flags));
  return entries_.back().get();
}

IMenuEntry* IMenuList::Insert(int position, const char* text, int32_t flags) {
  // Out-of-range positions are pulled in: -1 inserts at the front, anything past the end appends.
  position = std::clamp(position, 0, Count());
  auto it = entries_.insert(entries_.begin() + position, std::make_unique<IMenuEntry>(text, flags));
  return it->get();
}

IMenuEntry* IMenuList::EntryAt(int position) const {
  if (position < 0 || position >= Count()) return nullptr;
  return entries_[position].get();
}

bool IMenuList::SetChecked(int position, bool checked) {
  IMenuEntry* entry = EntryAt(position);
  if (entry == nullptr) return false;
  entry->flags = checked ? (entry->flags | kMenuChecked) : (entry->flags & ~kMenuChecked);
  return true;
}

bool IMenuList::IsChecked(int position) const {
  IMenuEntry* entry = EntryAt(position);
  return entry != nullptr && (entry->flags & kMenuChecked) != 0;
}

std::string IMenuList::ShownText(int position) const {
  IMenuEntry* entry = EntryAt(position);
  if (entry == nullptr) return std::string();
  static const char* const kFormats[] = {"%1d: ", "%02d: ", "%03d: "};
  // Numbering 1 to 3 picks the digit count and other values show the bare text. Positions count
  // from zero, so position 4 with numbering 2 gives "05: ".
  if (numbering < 1 || numbering > 3) return entry->text;
  char prefix[16];
  std::snprintf(prefix, sizeof prefix, kFormats[numbering - 1], position + 1);
  return prefix + entry->text;
}
