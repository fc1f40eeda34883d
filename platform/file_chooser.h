// What a file dialog on a screen asks for and what it answers, shared by the ways the layer
// can ask the user: the desktop's portal, a helper program (zenity, kdialog) and the layer's
// own dialog. Internal to platform/.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace qmcuser {

struct FileChooserRequest {
  bool save = false;
  std::string title;
  std::string folder;            // where the dialog starts; empty: the working folder
  std::string fileName;          // the name proposed (save) or selected (open)
  std::string filterName;        // "State files (*.fxp)"
  std::vector<std::string> patterns;  // "*.fxp"; empty: every file
  std::string defaultExtension;  // added to a saved name without one
  bool confirmOverwrite = false; // save: an existing file is replaced only when the user says so
};

struct FileChooserAnswer {
  enum class Outcome { kChosen, kCancelled, kUnavailable };
  Outcome outcome = Outcome::kUnavailable;
  std::string path;     // kChosen: the absolute path
  std::string problem;  // kCancelled because the answer could not be used: why, for the user

  static FileChooserAnswer Chosen(std::string path) { return {Outcome::kChosen, std::move(path), std::string()}; }
  static FileChooserAnswer Cancelled() { return {Outcome::kCancelled, std::string(), std::string()}; }
  static FileChooserAnswer Unusable(std::string why) { return {Outcome::kCancelled, std::string(), std::move(why)}; }
  static FileChooserAnswer Unavailable() { return {Outcome::kUnavailable, std::string(), std::string()}; }
};

// A saved name without an extension gets the default one.
std::string WithDefaultExtension(const std::string& path, const FileChooserRequest& request);

}  // namespace qmcuser
