// Guards what the layer's own file dialog shows and does, without a screen: the listing
// (folders, then the files that match, hidden ones left out), entering folders, and what
// Enter answers for open and save, including the refusals that keep the dialog open.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/file_dialog_model.h"
#include "support/TempFolder.h"

namespace {

using qmcuser::FileChooserRequest;
using qmcuser::FileDialogModel;

class FileDialogModelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = std::filesystem::canonical(folder_.Path()).string();
    std::filesystem::create_directories(root_ + "/banks/old");
    std::filesystem::create_directories(root_ + "/.hidden-folder");
    for (const char* name : {"b.fxp", "A.FXP", "notes.txt", ".hidden.fxp", "banks/inner.fxp"})
      std::ofstream(root_ + "/" + name) << "x";
  }
  FileChooserRequest Request(bool save) {
    FileChooserRequest request;
    request.save = save;
    request.folder = root_;
    request.patterns = {"*.fxp"};
    request.defaultExtension = "fxp";
    return request;
  }
  static std::vector<std::string> Names(const FileDialogModel& model) {
    std::vector<std::string> names;
    for (const FileDialogModel::Entry& entry : model.Entries()) names.push_back(entry.name + (entry.folder ? "/" : ""));
    return names;
  }

  TempFolder folder_;
  std::string root_;
};

}  // namespace

TEST_F(FileDialogModelTest, ListsFoldersThenMatchingFilesAndEntersFolders) {
  FileDialogModel model(Request(false));
  EXPECT_EQ(model.Folder(), root_);
  // The pattern matches whatever the case; hidden entries and other files are not listed.
  EXPECT_EQ(Names(model), (std::vector<std::string>{"../", "banks/", "A.FXP", "b.fxp"}));
  model.Pick(1);
  EXPECT_EQ(model.Folder(), root_ + "/banks");
  EXPECT_EQ(Names(model), (std::vector<std::string>{"../", "old/", "inner.fxp"}));
  model.Pick(0);
  EXPECT_EQ(model.Folder(), root_);
  // A file line puts its name into the field; Up and Down do the same.
  model.Pick(3);
  EXPECT_EQ(model.Name(), "b.fxp");
  model.Move(-1);
  EXPECT_EQ(model.Name(), "A.FXP");
  // A folder typed into the name field is entered, and the field emptied.
  model.Erase(), model.Erase(), model.Erase(), model.Erase(), model.Erase();
  model.Type("banks");
  EXPECT_EQ(model.Accept(), FileDialogModel::Step::kStay);
  EXPECT_EQ(model.Folder(), root_ + "/banks");
  EXPECT_EQ(model.Name(), "");
}

TEST_F(FileDialogModelTest, EnterAnswersOnlyWithAFileThatCanBeUsed) {
  struct Case {
    bool save;
    std::string typed;
    FileDialogModel::Step step;
    std::string chosen;  // relative to the folder; empty: none
  };
  const std::vector<Case> cases = {
      {false, "b.fxp", FileDialogModel::Step::kAccept, "b.fxp"},
      {false, "missing.fxp", FileDialogModel::Step::kStay, ""},
      {false, "banks/inner.fxp", FileDialogModel::Step::kAccept, "banks/inner.fxp"},
      {true, "new", FileDialogModel::Step::kAccept, "new.fxp"},          // the default extension
      {true, "new.bank", FileDialogModel::Step::kAccept, "new.bank"},    // an extension of its own stays
      {true, ".fxp", FileDialogModel::Step::kAccept, ".fxp.fxp"},        // a dot file has no extension
      {true, "nowhere/new", FileDialogModel::Step::kStay, ""},           // no such folder
      {true, "", FileDialogModel::Step::kStay, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE((c.save ? "save " : "open ") + c.typed);
    FileDialogModel model(Request(c.save));
    model.Type(c.typed);
    EXPECT_EQ(model.Accept(), c.step);
    if (c.step == FileDialogModel::Step::kAccept) {
      EXPECT_EQ(model.Chosen(), root_ + "/" + c.chosen);
    } else if (!c.typed.empty()) {
      EXPECT_FALSE(model.Problem().empty());  // the dialog says why it stays open
    }
  }
}

TEST_F(FileDialogModelTest, TheNameFieldTakesNoControlCharactersAndErasesWholeCharacters) {
  FileDialogModel model(Request(true));
  model.Type("a\tb\x7F\xC3\xA9");  // a, tab, b, DEL, é
  EXPECT_EQ(model.Name(), "ab\xC3\xA9");
  model.Erase();
  EXPECT_EQ(model.Name(), "ab");
  // A start folder that is not there opens the home folder instead.
  FileChooserRequest elsewhere = Request(false);
  elsewhere.folder = root_ + "/not-there";
  EXPECT_NE(FileDialogModel(elsewhere).Folder(), elsewhere.folder);
}
