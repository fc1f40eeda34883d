/*
 * Holds the state of a file dialog apart from any drawing: the folder shown, its sorted entries,
 * the highlighted one, the name being typed and a message for the user. Enter rebuilds the listing
 * and clears the highlight and the message; the constructor, Pick and Accept change folder through
 * it. Picking, moving and typing edit the name. Accept resolves that name to a path, then walks
 * into a folder, reports a problem or stores the chosen path.
 */
#include "platform/file_dialog_model.h"

#include <dirent.h>
#include <fnmatch.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdlib>

namespace qmcuser {

namespace {

bool IsFolder(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool IsFile(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

std::string Canonical(const std::string& path) {
  char resolved[PATH_MAX];
  return realpath(path.c_str(), resolved) != nullptr ? std::string(resolved) : path;
}

// Where a dialog without a usable start folder opens: the home folder, else the working one.
std::string FallbackFolder() {
  const char* home = std::getenv("HOME");
  if (home != nullptr && IsFolder(home)) return home;
  char here[PATH_MAX];
  return getcwd(here, sizeof here) != nullptr ? std::string(here) : std::string("/");
}

std::string Join(const std::string& folder, const std::string& name) {
  return folder == "/" ? "/" + name : folder + "/" + name;
}

}  // namespace

std::string WithDefaultExtension(const std::string& path, const FileChooserRequest& request) {
  if (!request.save || request.defaultExtension.empty()) return path;
  const std::size_t slash = path.find_last_of('/');
  const std::size_t dot = path.find_last_of('.');
  // The dot counts only inside the last name and not as its first character: "/a.b/c" and "/a/.c"
  // get the default extension, "/a/c.x" keeps its own.
  const bool hasExtension = dot != std::string::npos && (slash == std::string::npos || dot > slash + 1);
  return hasExtension ? path : path + "." + request.defaultExtension;
}

FileDialogModel::FileDialogModel(const FileChooserRequest& request) : request_(request) {
  name_ = request.fileName;
  // A proposed name with a folder in it starts the dialog in that folder.
  const std::size_t slash = name_.find_last_of('/');
  std::string start = request.folder;
  if (slash != std::string::npos) {
    // A slash at position 0 is the root itself, so "/x" starts in "/" and not in an empty folder
    // name.
    start = name_.substr(0, slash == 0 ? 1 : slash);
    name_ = name_.substr(slash + 1);
  }
  Enter(!start.empty() && IsFolder(start) ? start : FallbackFolder());
}

void FileDialogModel::Enter(const std::string& folder) {
  folder_ = Canonical(folder);
  entries_.clear();
  selected_ = -1;
  problem_.clear();
  std::vector<Entry> folders, files;
  if (DIR* listing = opendir(folder_.c_str())) {
    while (dirent* item = readdir(listing)) {
      const std::string name = item->d_name;
      if (name == "." || name == ".." || name[0] == '.') continue;  // hidden files stay hidden
      // Folders skip the pattern test, so the user can still walk through them; stat follows
      // links, so a link to a folder counts as one.
      if (IsFolder(Join(folder_, name))) {
        folders.push_back({name, true});
      } else if (Matches(name)) {
        files.push_back({name, false});
      }
    }
    closedir(listing);
  } else {
    problem_ = "This folder cannot be read.";
  }
  auto byName = [](const Entry& a, const Entry& b) { return a.name < b.name; };
  std::sort(folders.begin(), folders.end(), byName);
  std::sort(files.begin(), files.end(), byName);
  // Added even when the folder could not be read, which leaves a way back up.
  if (folder_ != "/") entries_.push_back({"..", true});
  entries_.insert(entries_.end(), folders.begin(), folders.end());
  entries_.insert(entries_.end(), files.begin(), files.end());
}

bool FileDialogModel::Matches(const std::string& name) const {
  if (request_.patterns.empty()) return true;
  for (const std::string& pattern : request_.patterns)
    if (fnmatch(pattern.c_str(), name.c_str(), FNM_CASEFOLD) == 0) return true;
  return false;
}

std::string FileDialogModel::Resolve(const std::string& name) const {
  if (name == "..") {
    const std::size_t slash = folder_.find_last_of('/');
    // Enter puts folder_ through realpath, so cutting its last part gives the real parent:
    // "/home/a" gives "/home", and "/home" gives "/".
    return slash == 0 || slash == std::string::npos ? "/" : folder_.substr(0, slash);
  }
  if (!name.empty() && name[0] == '/') return name;
  if (name.rfind("~/", 0) == 0 && std::getenv("HOME") != nullptr) return Join(std::getenv("HOME"), name.substr(2));
  return Join(folder_, name);
}

void FileDialogModel::Pick(int index) {
  if (index < 0 || index >= static_cast<int>(entries_.size())) return;
  // A copy, because Enter clears entries_ and a reference into it would dangle.
  const Entry entry = entries_[static_cast<std::size_t>(index)];
  if (entry.folder) {
    Enter(Resolve(entry.name));
    return;
  }
  selected_ = index;
  name_ = entry.name;
  problem_.clear();
}

void FileDialogModel::Move(int step) {
  if (entries_.empty()) return;
  const int count = static_cast<int>(entries_.size());
  // With 5 entries and no highlight, a step down lands on 0 and a step up on 4; from 3, a step of
  // 4 stops at 4.
  selected_ = selected_ < 0 ? (step > 0 ? 0 : count - 1) : std::clamp(selected_ + step, 0, count - 1);
  const Entry& entry = entries_[static_cast<std::size_t>(selected_)];
  if (!entry.folder) name_ = entry.name;
}

void FileDialogModel::Type(const std::string& utf8) {
  // The cast lets UTF-8 bytes from 0x80 up pass; as signed char they would be negative and
  // dropped.
  for (char c : utf8)
    if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7F) name_ += c;  // no control characters in a name
  problem_.clear();
}

void FileDialogModel::Erase() {
  // Drops the whole last UTF-8 character, not one byte of it.
  while (!name_.empty()) {
    const unsigned char last = static_cast<unsigned char>(name_.back());
    name_.pop_back();
    // Continuation bytes have the form 10xxxxxx, so for C3 A9 the loop drops A9, goes on, drops C3
    // and stops.
    if ((last & 0xC0) != 0x80) break;
  }
}

FileDialogModel::Step FileDialogModel::Accept() {
  if (name_.empty()) {
    if (selected_ >= 0 && entries_[static_cast<std::size_t>(selected_)].folder) Pick(selected_);
    return Step::kStay;
  }
  const std::string path = Resolve(name_);
  if (IsFolder(path)) {
    // Cleared so that the old folder's name is not resolved again inside the new one.
    name_.clear();
    Enter(path);
    return Step::kStay;
  }
  if (!request_.save) {
    if (!IsFile(path)) {
      problem_ = "There is no file \"" + name_ + "\" in this folder.";
      return Step::kStay;
    }
    chosen_ = path;
    return Step::kAccept;
  }
  const std::size_t slash = path.find_last_of('/');
  if (!IsFolder(slash == 0 ? std::string("/") : path.substr(0, slash))) {
    problem_ = "The folder of \"" + name_ + "\" does not exist.";
    return Step::kStay;
  }
  chosen_ = WithDefaultExtension(path, request_);
  return Step::kAccept;
}

}  // namespace qmcuser
