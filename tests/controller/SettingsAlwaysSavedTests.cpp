// Guards the user's settings files on a machine where their folder does not exist yet: the
// first write makes it with every missing parent, and a folder that cannot be made is told
// once per file in a message box while the editor keeps working.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "controller/ProductIdentity.h"
#include "controller/QuenMarzelController.h"
#include "gui/IEditorResizeControl.h"
#include "platform/include/qmc_layer.h"
#include "support/EditorSession.h"
#include "support/TempFolder.h"

namespace {

// HOME is an empty temporary folder and no XDG variable is set, as for a new user (or root
// on a machine without ~/.local). Both come back at the end.
class EmptyHome : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME"}) {
      const char* value = std::getenv(name);
      saved_.push_back({name, value ? value : "", value != nullptr});
      unsetenv(name);
    }
    setenv("HOME", home_.Path().c_str(), 1);
    QmcLayerShellReset();
    QmcLayerResetMidiPorts();
    QmcLayerAddMidiPort("QM Unit");
  }
  void TearDown() override {
    QmcLayerResetMidiPorts();
    for (const Saved& s : saved_) {
      if (s.present) {
        setenv(s.name, s.value.c_str(), 1);
      } else {
        unsetenv(s.name);
      }
    }
  }
  std::string SettingsFile(const char* name) const {
    return home_.Path() + "/.local/share/" + ProductIdentity::kMakerName + "/" + ProductIdentity::kEffectName + "/" +
           name;
  }

  struct Saved {
    const char* name;
    std::string value;
    bool present;
  };
  std::vector<Saved> saved_;
  TempFolder home_;
};

}  // namespace

TEST_F(EmptyHome, ACornerDragAndAPortChoiceWriteTheirFilesIntoNewFolders) {
  EditorSession session;
  session.DragGripTo(820, 970);
  EXPECT_EQ(ReadBytes(SettingsFile("GuiScale.ini")), "[gui]\nguiscale=2\n");
  ASSERT_TRUE(session.Controller()->MidiOutput().ChoosePort("QM Unit"));
  EXPECT_EQ(ReadBytes(SettingsFile("MidiOutput.ini")), "[midi]\noutput=port\nport=QM Unit\nfollow=0\nrestore_send=1\n");
  EXPECT_EQ(QmcLayerMessageBoxCount(), 0);
}

TEST_F(EmptyHome, AFolderThatCannotBeMadeIsToldOncePerFileAndTheEditorKeepsWorking) {
  WriteBytes(home_.Path() + "/.local", "a file where the folder should be");
  EditorSession session;
  EXPECT_EQ(QmcLayerMessageBoxCount(), 0);  // opening writes nothing the user asked for
  session.DragGripTo(820, 970);
  ASSERT_EQ(QmcLayerMessageBoxCount(), 1);
  QmcMessageBoxRecord box = QmcLayerLastMessageBox();
  EXPECT_STREQ(box.caption, "Settings not saved");
  EXPECT_NE(std::strstr(box.text, SettingsFile("GuiScale.ini").c_str()), nullptr) << box.text;
  const std::string reason = "The folder " + home_.Path() + "/.local/share could not be made";
  EXPECT_NE(std::strstr(box.text, reason.c_str()), nullptr) << box.text;

  session.DragGripTo(615, 727);  // later failures of the same file stay quiet
  EXPECT_EQ(QmcLayerMessageBoxCount(), 1);
  EXPECT_LT(session.ClientWidth(), 820);
  EXPECT_NEAR(session.Grip()->CurrentScale(), 1.5, 0.01);

  session.Controller()->MidiOutput().ChoosePort("QM Unit");
  ASSERT_EQ(QmcLayerMessageBoxCount(), 2);
  box = QmcLayerLastMessageBox();
  EXPECT_NE(std::strstr(box.text, SettingsFile("MidiOutput.ini").c_str()), nullptr) << box.text;
  EXPECT_EQ(session.Controller()->MidiRoute(), IMidiRoute::kPort);  // the choice still works now
}
