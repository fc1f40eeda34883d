// The layer's own file dialog without its drawing: the folder shown, its sub-folders and the
// files that match the patterns, the selected line and the name field, and what a click, a
// key or Enter does to them. The screen code draws it and feeds it input. Internal to platform/.
#pragma once

#include <string>
#include <vector>

#include "platform/file_chooser.h"

namespace qmcuser {

class FileDialogModel {
 public:
  struct Entry {
    std::string name;  // ".." for the folder above
    bool folder = false;
  };
  enum class Step { kStay, kAccept };

  explicit FileDialogModel(const FileChooserRequest& request);

  const std::string& Folder() const { return folder_; }
  const std::vector<Entry>& Entries() const { return entries_; }
  int Selected() const { return selected_; }
  const std::string& Name() const { return name_; }
  // A line of text under the list: why Enter did nothing (a missing file to open ...).
  const std::string& Problem() const { return problem_; }

  // A click on a line: a folder is entered, a file's name goes to the name field.
  void Pick(int index);
  // Up and down: moves the selection; a file's name goes to the name field.
  void Move(int step);
  void Type(const std::string& utf8);
  void Erase();  // the name field's last character
  // Enter: a folder (selected with an empty name, or named) is entered; otherwise the named
  // file is the answer when it can be (open: it exists; save: its folder exists).
  Step Accept();
  // After kAccept: the absolute path.
  const std::string& Chosen() const { return chosen_; }

 private:
  void Enter(const std::string& folder);
  bool Matches(const std::string& name) const;
  std::string Resolve(const std::string& name) const;

  FileChooserRequest request_;
  std::string folder_;
  std::vector<Entry> entries_;
  int selected_ = -1;
  std::string name_;
  std::string problem_;
  std::string chosen_;
};

}  // namespace qmcuser
