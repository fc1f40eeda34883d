// Guards the main menu's commands as a user picks them from the popup.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "controller/ControllerMenu.h"
#include "support/EditorSession.h"
#include "support/ScopedAppData.h"
#include "support/HostBankFile.h"
#include "controller/QuenMarzelController.h"
#include "core/IEffectParam.h"
#include "gui/win/IGraphicsWin.h"
#include "platform/include/qmc_layer.h"

namespace {

// Transmitting covers only the parameters that have a control change of their own, so this is
// smaller than NumParams(). A new parameter that sends one raises this count, and a new saved
// value also raises the size below by four bytes.
constexpr int kHandledParams = 24;
constexpr std::size_t kStateFileBytes = 288;  // 56 + 4 x 58

// Each test opens an EditorSession, scripts the answer to any file dialog, picks a menu entry,
// then reads back what the layer recorded (popup text, dialogs, message boxes) and what the fake
// host received. The commands run to completion inside the ChooseMenuCommand call, so a dialog's
// answer has to be scripted before it and the records can be read straight after it.
class MenuCommandTest : public ::testing::Test {
 protected:
  // The layer's records outlive a single test. Clearing them here is what lets tests compare the
  // dialog and message box counts with absolute numbers such as 0, 1 or 2.
  void SetUp() override { QmcLayerShellReset(); }
  // Returns the popup as it was last shown, which is before the chosen command took effect. To see
  // the check mark a command leaves behind, a test must open the menu once more.
  std::string PopupText() {
    char text[2048] = {};
    QmcLayerLastPopupMenu(text, sizeof text);
    return text;
  }
  // Finds a parameter by its exact name, so a test need not fix its index. Gives -1 for an unknown
  // name, which callers must rule out before passing it to GetParam.
  int ParamIndex(QuenMarzelController* controller, const char* name) {
    for (int i = 0; i < controller->NumParams(); ++i) {
      if (std::strcmp(controller->GetParam(i)->Name(), name) == 0) return i;
    }
    return -1;
  }

  // As a fixture member it is built before the session in the test body and destroyed after it, so
  // it covers everything the session does while opening and closing.
  ScopedAppData appData_;
};

TEST_F(MenuCommandTest, AlwaysOnTopTogglesTheTopWindowAndItsCheckMark) {
  EditorSession session;
  session.ChooseMenuCommand(ControllerMenu::kAlwaysOnTop);
  EXPECT_TRUE(session.Controller()->IsAlwaysOnTop());
  EXPECT_TRUE(QmcLayerIsTopmost(session.TopWindow()));
  EXPECT_FALSE(QmcLayerIsTopmost(session.EditorWindow()));

  session.ChooseMenuCommand(ControllerMenu::kAlwaysOnTop);  // the popup shows the mark set
  EXPECT_NE(PopupText().find("Always on top [checked]"), std::string::npos) << PopupText();
  EXPECT_FALSE(session.Controller()->IsAlwaysOnTop());
  EXPECT_FALSE(QmcLayerIsTopmost(session.TopWindow()));

  // Transmit is picked only to make the popup appear again; its text now shows the state the
  // second toggle left.
  session.ChooseMenuCommand(ControllerMenu::kTransmitState);
  EXPECT_EQ(PopupText().find("Always on top [checked]"), std::string::npos) << PopupText();
  // Changing a window's topmost state through the Windows API can also move it, so the corner is
  // checked after both toggles.
  RECT where{};
  GetWindowRect(session.TopWindow(), &where);
  EXPECT_EQ(where.left, 100);  // the window did not move
  EXPECT_EQ(where.top, 80);
}

// "Transmit on Project/Preset Load" sits with the MIDI settings, after Follow the Unit,
// checked until the user turns it off.
TEST_F(MenuCommandTest, TransmitOnLoadIsCheckedBesideFollowTheUnitUntilTurnedOff) {
  EditorSession session;
  session.ChooseMenuCommand(ControllerMenu::kSendOnRestore);
  const std::string shown = PopupText();
  // If the entry were missing, find would give npos, the largest size_t, and the order check below
  // would fail too.
  const std::size_t follow = shown.find("Follow the Unit");
  const std::size_t item = shown.find("Transmit on Project/Preset Load [checked]");
  ASSERT_NE(item, std::string::npos) << shown;
  EXPECT_LT(follow, item) << shown;
  // The popup was recorded with the mark still set, while the setting read here is already the one
  // after the choice.
  EXPECT_FALSE(session.Controller()->MidiOutput().SendOnRestore());
  session.ChooseMenuCommand(ControllerMenu::kTransmitState);
  EXPECT_EQ(PopupText().find("Transmit on Project/Preset Load [checked]"), std::string::npos) << PopupText();
}

// Both commands send the full set and not just what changed: the test moves only the channel, yet
// Init has to produce all 24 messages.
TEST_F(MenuCommandTest, InitAndTransmitSendEveryHandledParameter) {
  EditorSession session;
  QuenMarzelController* controller = session.Controller();
  const int channel = ParamIndex(controller, "MIDI Channel");
  ASSERT_GE(channel, 0);
  controller->GetParam(channel)->SetValue(3);  // unit channel 3: status 0xB2

  // Drops whatever opening the editor and changing the channel sent, so the exact count below
  // belongs to the command alone.
  session.Host().ClearRecords();
  session.ChooseMenuCommand(ControllerMenu::kTransmitState);
  ASSERT_EQ(session.Host().Midi().size(), static_cast<std::size_t>(kHandledParams));
  for (const auto& bytes : session.Host().MidiBytes()) EXPECT_EQ(bytes[0], 0xB2);

  session.Host().ClearRecords();
  session.ChooseMenuCommand(ControllerMenu::kInitState);
  ASSERT_EQ(session.Host().Midi().size(), static_cast<std::size_t>(kHandledParams));
  EXPECT_DOUBLE_EQ(controller->GetParam(channel)->Value(), controller->GetParam(channel)->DefaultValue());
}

// Saves with every parameter at its maximum, moves all of them to their minimum, then loads. A
// value the file missed would stay at the minimum and be named by the failing check.
TEST_F(MenuCommandTest, SaveThenLoadRestoresEveryValueAndTransmitsIt) {
  EditorSession session;
  QuenMarzelController* controller = session.Controller();
  for (int i = 0; i < controller->NumParams(); ++i) {
    IEffectParam* param = controller->GetParam(i);
    param->SetClamped(param->Maximum());
  }
  const std::string saved = appData_.Folder().File("state.fxp");
  const std::string reference = appData_.Folder().File("reference.fxp");
  // Written without the menu, as the yardstick: the file saved through the dialog must match it
  // byte for byte.
  ASSERT_TRUE(controller->SaveStateToFile(reference.c_str()));

  QmcLayerScriptFileDialog(saved.c_str());
  session.ChooseMenuCommand(ControllerMenu::kSaveState);
  QmcFileDialogRecord dialog = QmcLayerLastFileDialog();
  EXPECT_EQ(dialog.save, 1);
  EXPECT_EQ(dialog.owner, session.EditorWindow());
  // The filter is a list of NUL-terminated strings closed by an extra NUL, so it is compared by
  // length: 6 + 6 + 1 = 13 bytes. A plain C string comparison would stop after the first pattern.
  EXPECT_EQ(std::string(dialog.filter, static_cast<std::size_t>(dialog.filterLength)),
            std::string("*.fxp\0*.fxp\0\0", 13));
  EXPECT_STREQ(dialog.defaultExtension, "fxp");
  EXPECT_STREQ(dialog.initialFile, "");
  EXPECT_EQ(dialog.flags, static_cast<DWORD>(OFN_PATHMUSTEXIST | OFN_OVERWRITEPROMPT));
  const std::string bytes = ReadBytes(saved);
  EXPECT_EQ(bytes.size(), kStateFileBytes);
  EXPECT_EQ(bytes, ReadBytes(reference));
  EXPECT_EQ(bytes.substr(0, 4), "CcnK");

  for (int i = 0; i < controller->NumParams(); ++i) controller->GetParam(i)->SetClamped(controller->GetParam(i)->Minimum());
  session.Host().ClearRecords();
  QmcLayerScriptFileDialog(saved.c_str());
  session.ChooseMenuCommand(ControllerMenu::kLoadState);
  EXPECT_EQ(QmcLayerLastFileDialog().save, 0);
  // Loading insists on an existing file, where saving asks before overwriting one.
  EXPECT_EQ(QmcLayerLastFileDialog().flags, static_cast<DWORD>(OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST));
  for (int i = 0; i < controller->NumParams(); ++i) {
    IEffectParam* param = controller->GetParam(i);
    EXPECT_DOUBLE_EQ(param->Value(), param->Maximum()) << param->Name();
  }
  EXPECT_EQ(session.Host().Midi().size(), static_cast<std::size_t>(kHandledParams));
}

namespace {
// The value a control of the editor shows for a parameter (normalised), or -1 without one.
double ShownValue(IGraphics* editor, int param) {
  // The first control bound to the parameter decides. The -1 for none lies outside the normalised
  // range 0 to 1, so a missing control can't pass for a value at either end.
  for (int i = 0; i < editor->NumControls(); ++i) {
    if (editor->GetControl(i)->ParamIndex() == param) return editor->GetControl(i)->Value();
  }
  return -1.0;
}
}  // namespace

TEST_F(MenuCommandTest, LoadsAndInitsShowTheNewValuesInTheEditorAndTheHost) {
  EditorSession session;
  QuenMarzelController* controller = session.Controller();
  const std::string saved = appData_.Folder().File("loud.fxp");
  controller->GetParam(6)->SetValue(127);   // "Drive"
  controller->GetParam(28)->SetValue(7);    // "Pitch Shift", a parameter hosts now see too
  ASSERT_TRUE(controller->SaveStateToFile(saved.c_str()));
  controller->GetParam(6)->SetValue(0);
  controller->GetParam(28)->SetValue(0);
  // Puts the controls at 0 before the load, so the 1.0 expected afterwards can only come from the
  // load refreshing them.
  controller->RefreshEditorControls();

  session.Host().ClearRecords();
  QmcLayerScriptFileDialog(saved.c_str());
  session.ChooseMenuCommand(ControllerMenu::kLoadState);
  EXPECT_EQ(ShownValue(session.Editor(), 6), 1.0);
  EXPECT_EQ(ShownValue(session.Editor(), 28), 1.0);
  // The load alters just two values here, yet the host is told of unchanged ones as well, followed
  // up by a single display update.
  EXPECT_EQ(session.Host().CountCalls(audioMasterAutomate), 33);
  EXPECT_EQ(session.Host().CountCalls(audioMasterUpdateDisplay), 1);
  bool toldDrive = false;
  // The host gets normalised values: Drive at 127 of 127 arrives as 1.0. Each matching call
  // overwrites the flag, so the last one reported decides.
  for (const HostCall& call : session.Host().Calls()) {
    if (call.opcode == audioMasterAutomate && call.index == 6) toldDrive = call.option == 1.0f;
  }
  EXPECT_TRUE(toldDrive);

  session.Host().ClearRecords();
  session.ChooseMenuCommand(ControllerMenu::kInitState);
  EXPECT_EQ(ShownValue(session.Editor(), 6), 0.0);
  EXPECT_EQ(ShownValue(session.Editor(), 28), 0.0);
  EXPECT_EQ(session.Host().CountCalls(audioMasterAutomate), 33);
  EXPECT_EQ(session.Host().Midi().size(), static_cast<std::size_t>(kHandledParams));
}

// The file holds Drive 99 while the controller is set to 5 before loading, so a file applied even
// in part would show.
TEST_F(MenuCommandTest, ARefusedFileSaysWhyAndChangesAndSendsNothing) {
  EditorSession session;
  QuenMarzelController* controller = session.Controller();
  const std::string foreign = appData_.Folder().File("foreign.fxp");
  controller->GetParam(6)->SetValue(99);
  ASSERT_TRUE(controller->SaveStateToFile(foreign.c_str()));
  std::string bytes = ReadBytes(foreign);
  // The ID fills bytes 16 to 19 of the header; altering its last byte leaves the rest of the file
  // valid, so only the ID check can refuse it.
  bytes[19] = 'x';  // another plug-in's ID
  {
    // Binary mode keeps Windows from expanding newline bytes, and closing the file inside this
    // block puts the buffered bytes on disk before the load reads them.
    FILE* out = std::fopen(foreign.c_str(), "wb");
    ASSERT_NE(out, nullptr);
    std::fwrite(bytes.data(), 1, bytes.size(), out);
    std::fclose(out);
  }
  controller->GetParam(6)->SetValue(5);
  session.Host().ClearRecords();
  const int boxes = QmcLayerMessageBoxCount();
  QmcLayerScriptFileDialog(foreign.c_str());
  session.ChooseMenuCommand(ControllerMenu::kLoadState);
  ASSERT_EQ(QmcLayerMessageBoxCount(), boxes + 1);
  const QmcMessageBoxRecord box = QmcLayerLastMessageBox();
  EXPECT_NE(std::strstr(box.text, "another plug-in"), nullptr) << box.text;
  EXPECT_STREQ(box.caption, "Load Controller State");
  EXPECT_EQ(controller->GetParam(6)->Value(), 5.0);
  // A refused file suppresses the transmit, unlike a cancelled dialog, after which Load still
  // sends.
  EXPECT_TRUE(session.Host().Midi().empty());
  EXPECT_EQ(session.Host().CountCalls(audioMasterAutomate), 0);
}

TEST_F(MenuCommandTest, CutAndEmptyFilesAreRefusedSayingSoAndNothingIsSent) {
  EditorSession session;
  QuenMarzelController* controller = session.Controller();
  const std::string path = appData_.Folder().File("damaged.fxp");
  ASSERT_TRUE(controller->SaveStateToFile(path.c_str()));
  const std::string good = ReadBytes(path);
  controller->GetParam(6)->SetValue(5);
  // At 200 bytes the first file has its 56-byte header but only (200 - 56) / 4 = 36 of 58 values.
  // The third zeroes byte 27, the low byte of the big-endian value count, turning 58 into 0, and
  // ends with the header at 56 bytes.
  const struct {
    std::string bytes;
    const char* says;
  } cases[] = {{good.substr(0, 200), "cut short"},
               {"", "empty"},
               {good.substr(0, 27) + std::string(1, '\0') + good.substr(28, 28), "holds no values"}};
  for (const auto& c : cases) {
    WriteBytes(path, c.bytes);
    session.Host().ClearRecords();
    const int boxes = QmcLayerMessageBoxCount();
    QmcLayerScriptFileDialog(path.c_str());
    session.ChooseMenuCommand(ControllerMenu::kLoadState);
    ASSERT_EQ(QmcLayerMessageBoxCount(), boxes + 1) << c.says;
    EXPECT_NE(std::strstr(QmcLayerLastMessageBox().text, c.says), nullptr) << QmcLayerLastMessageBox().text;
    EXPECT_EQ(controller->GetParam(6)->Value(), 5.0);
    EXPECT_TRUE(session.Host().Midi().empty()) << c.says;
  }
}

TEST_F(MenuCommandTest, AHostsChunkPresetOrBankLoadsAndIsSent) {
  EditorSession session;
  QuenMarzelController* controller = session.Controller();
  controller->GetParam(6)->SetValue(100);
  controller->GetParam(31)->SetValue(3);
  // Index 1 asks for the current program and 0 for the whole bank. The plug-in keeps ownership of
  // the memory it points to, so the bytes are copied out at once, before another request can reuse
  // it.
  auto chunkOf = [&](int isPreset) {
    void* data = nullptr;
    const VstIntPtr length = session.Host().Dispatch(effGetChunk, isPreset, 0, &data);
    return std::string(static_cast<const char*>(data), static_cast<std::size_t>(length));
  };
  // As a host saves a preset of a plug-in that announces chunks: FPCh, the count, the chunk.
  const std::string program = chunkOf(1);
  // The explicit length 28 keeps the embedded NULs; 28 zero bytes for the name complete the
  // 56-byte header. The size field after "CcnK" stays 0, and the load is expected to accept that.
  std::string preset = std::string("CcnK\0\0\0\0FPCh\0\0\0\1Ipef\0\0\x27\x10\0\0\0\1", 28) + std::string(28, '\0');
  // Appends the chunk length high byte first, as the format stores its numbers: a length of 300
  // would become 00 00 01 2C.
  for (int shift = 24; shift >= 0; shift -= 8) {
    preset += static_cast<char>(static_cast<std::uint32_t>(program.size()) >> shift);
  }
  preset += program;
  // And its bank: the 156-byte bank header, the count, the bank chunk.
  const std::string bankChunk = chunkOf(0);
  const std::vector<std::uint8_t> bankBytes = HostBankFile(std::vector<std::uint8_t>(bankChunk.begin(), bankChunk.end()));
  const std::string bank(bankBytes.begin(), bankBytes.end());
  // 156 header bytes and a 4-byte count leave 340 for the bank chunk, so this number changes with
  // the chunk's layout.
  EXPECT_EQ(bank.size(), 500u);

  // Both chunks were taken while the parameters stood at 100 and 3. Each round sets them to 0
  // first, so the second file can't profit from what the first one restored.
  for (const auto& [name, file] : {std::pair<std::string, std::string>{"host-preset.fxp", preset}, {"host-bank.fxb", bank}}) {
    const std::string path = appData_.Folder().File(name);
    WriteBytes(path, file);
    controller->GetParam(6)->SetValue(0);
    controller->GetParam(31)->SetValue(0);
    session.Host().ClearRecords();
    QmcLayerScriptFileDialog(path.c_str());
    session.ChooseMenuCommand(ControllerMenu::kLoadState);
    const QmcFileDialogRecord dialog = QmcLayerLastFileDialog();
    EXPECT_EQ(std::string(dialog.filter, static_cast<std::size_t>(dialog.filterLength)),
              std::string("*.fxp;*.fxb\0*.fxp;*.fxb\0\0", 25));
    EXPECT_STREQ(dialog.defaultExtension, "fxp");
    EXPECT_EQ(QmcLayerMessageBoxCount(), 0) << name << ": " << QmcLayerLastMessageBox().text;
    EXPECT_EQ(controller->GetParam(6)->Value(), 100.0) << name;
    EXPECT_EQ(controller->GetParam(31)->Value(), 3.0) << name;
    EXPECT_EQ(session.Host().Midi().size(), static_cast<std::size_t>(kHandledParams)) << name;
  }

  // A bank of another plug-in, or of a format version no host writes, is refused and sends nothing.
  const std::vector<std::uint8_t> bankChunkBytes(bankChunk.begin(), bankChunk.end());
  // The first bank carries a different ID with the default version, the second the plug-in's own
  // ID with version 3, so each is refused for one reason alone.
  for (const auto& bad : {HostBankFile(bankChunkBytes, 0x41424344), HostBankFile(bankChunkBytes, 0x49706566, 3)}) {
    const std::string path = appData_.Folder().File("bad-bank.fxb");
    WriteBytes(path, std::string(bad.begin(), bad.end()));
    session.Host().ClearRecords();
    const int boxes = QmcLayerMessageBoxCount();
    QmcLayerScriptFileDialog(path.c_str());
    session.ChooseMenuCommand(ControllerMenu::kLoadState);
    EXPECT_EQ(QmcLayerMessageBoxCount(), boxes + 1);
    EXPECT_EQ(controller->GetParam(6)->Value(), 100.0);
    EXPECT_TRUE(session.Host().Midi().empty());
  }
}

// The folder in the path doesn't exist, so opening the file fails and the system's own error text
// has to reach the user.
TEST_F(MenuCommandTest, AFailedSaveSaysWhy) {
  EditorSession session;
  const std::string path = appData_.Folder().File("no-such-folder/state.fxp");
  QmcLayerScriptFileDialog(path.c_str());
  session.ChooseMenuCommand(ControllerMenu::kSaveState);
  ASSERT_EQ(QmcLayerMessageBoxCount(), 1);
  const QmcMessageBoxRecord box = QmcLayerLastMessageBox();
  EXPECT_STREQ(box.caption, "Save Controller State");
  EXPECT_NE(std::strstr(box.text, "No such file or directory"), nullptr) << box.text;
}

// Cancelling Load skips only the reading: the current values still go out, all 24. Cancelling Save
// sends nothing. The dialog counts add up over the test, hence 1 and then 2.
TEST_F(MenuCommandTest, DismissedDialogsChangeNothingButLoadStillTransmits) {
  EditorSession session;
  QuenMarzelController* controller = session.Controller();
  const double before = controller->GetParam(0)->Value();
  session.Host().ClearRecords();
  session.ChooseMenuCommand(ControllerMenu::kLoadState);  // nothing scripted: cancelled
  EXPECT_EQ(QmcLayerFileDialogCount(), 1);
  EXPECT_EQ(session.Host().Midi().size(), static_cast<std::size_t>(kHandledParams));
  EXPECT_DOUBLE_EQ(controller->GetParam(0)->Value(), before);

  session.Host().ClearRecords();
  session.ChooseMenuCommand(ControllerMenu::kSaveState);
  EXPECT_EQ(QmcLayerFileDialogCount(), 2);
  EXPECT_TRUE(session.Host().Midi().empty());
}

TEST_F(MenuCommandTest, PreferencesQuitAndDismissalDoNothing) {
  EditorSession session;
  session.Host().ClearRecords();
  // These are positions in the popup, not command constants, so adding or moving a menu entry
  // changes what they pick. -1 stands for no entry at all.
  for (int position : {8, 9, 1, -1}) session.ChooseMenuItem(position);
  EXPECT_TRUE(session.Host().Midi().empty());
  EXPECT_EQ(QmcLayerMessageBoxCount(), 0);
  EXPECT_EQ(QmcLayerFileDialogCount(), 0);
  EXPECT_TRUE(IsWindow(session.EditorWindow()));
  EXPECT_FALSE(session.Controller()->IsAlwaysOnTop());
}

// The version appears in the caption and twice in the text, so a version change has to be made
// here as well. MB_OK is 0, so the type check also demands a lone OK button without an icon.
TEST_F(MenuCommandTest, AboutShowsTheProductBoxOwnedByTheTopWindow) {
  EditorSession session;
  session.ChooseMenuCommand(ControllerMenu::kAbout);
  ASSERT_EQ(QmcLayerMessageBoxCount(), 1);
  QmcMessageBoxRecord box = QmcLayerLastMessageBox();
  EXPECT_STREQ(box.caption, "Plumvane's QUEN Marzel Controller v1.0.0");
  EXPECT_STREQ(box.text, "Plumvane's QUEN Marzel Controller v1.0.0\n\nVersion:\t\t1.0.0 (Jan 31 2019)");
  EXPECT_EQ(box.type, static_cast<UINT>(MB_TOPMOST));
  EXPECT_EQ(box.owner, session.TopWindow());
}

// Two editors are open in one process, so state kept per process instead of per instance would
// show up in the second one.
TEST_F(MenuCommandTest, CommandsActOnlyOnTheirOwnInstance) {
  EditorSession first;
  EditorSession second;
  second.Host().ClearRecords();
  first.ChooseMenuCommand(ControllerMenu::kAlwaysOnTop);
  first.ChooseMenuCommand(ControllerMenu::kTransmitState);
  EXPECT_TRUE(QmcLayerIsTopmost(first.TopWindow()));
  EXPECT_FALSE(QmcLayerIsTopmost(second.TopWindow()));
  EXPECT_FALSE(second.Controller()->IsAlwaysOnTop());
  EXPECT_TRUE(second.Host().Midi().empty());
}

}  // namespace
