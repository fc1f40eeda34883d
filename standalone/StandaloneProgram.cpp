#include "standalone/StandaloneProgram.h"

#include <cstdio>

#include "controller/PortReasons.h"
#include "controller/QuenMarzelController.h"

namespace {

std::string InputMissing(const std::string& port, bool serviceAvailable) {
  return "The MIDI input port \"" + port + "\" could not be opened (" +
         PortReasons::Why(serviceAvailable, "it is not there, or another program is using it") +
         ").\n\nThe controller does not follow the unit until it is there again; it is tried again at the next start.";
}

std::string InputLost(const std::string& port) {
  return "The MIDI input port \"" + port + "\" stopped working (it may have been unplugged).";
}

std::string OutputMissing(const std::string& port, bool serviceAvailable) {
  return "The MIDI output port \"" + port + "\" could not be opened (" +
         PortReasons::Why(serviceAvailable, "it is not there, or another program is using it") +
         ").\n\nIt is tried again at the next start; until then, choose a port under Main Menu > MIDI Output.";
}

}  // namespace

// The callback holds this object's address, which is one reason the class cannot be copied.
StandaloneProgram::StandaloneProgram(ProgramOptions options, std::unique_ptr<IMidiInPortList> inputs,
                                     std::string settingsFolder)
    : options_(std::move(options)), state_(std::move(settingsFolder)), host_(std::move(inputs)) {
  // A port chosen in the menu is remembered at once, as the plug-in remembers its output port.
  host_.OnInputChosen([this](const std::string& name) { state_.SetInputPort(name); });
}

StandaloneProgram::~StandaloneProgram() { Finish(); }

bool StandaloneProgram::Start(std::string* error) {
  if (!host_.Start()) {
    *error = "the controller could not be started";
    return false;
  }
  QuenMarzelController& plugin = *host_.Controller();
  if (!options_.statePath.empty()) {
    // A file the user named that cannot be had ends the run before anything is written: the
    // last run's saved state must not be replaced by the defaults.
    if (!ProgramState::LoadNamed(plugin, options_.statePath, error)) {
      saveState_ = false;
      return false;
    }
  } else {
    std::string message;
    const ProgramState::Restore restored = state_.LoadSaved(plugin, &message);
    if (restored == ProgramState::Restore::kRefused || restored == ProgramState::Restore::kRefusedKept)
      waitingMessages_.push_back({message, kStateCaption});
    saveState_ = restored != ProgramState::Restore::kRefusedKept;
  }
  // The plug-in has opened the output port it remembers; the command line's goes in its place,
  // and is remembered even when it is not there now, as --in is.
  MidiOutputChoice& output = plugin.MidiOutput();
  if (options_.outGiven && !output.ChoosePortKeptWhenMissing(options_.outPort))
    waitingMessages_.push_back({OutputMissing(options_.outPort, output.PortServiceAvailable()), kOutputCaption});
  ChooseInput();
  // The saved state reaching the unit at start is a restore, as a project opening is: the
  // "Transmit on Project/Preset Load" choice decides.
  if (output.SendOnRestore()) plugin.TransmitState(false);
  return true;
}

void StandaloneProgram::ChooseInput() {
  const std::string name = options_.inGiven ? options_.inPort : state_.InputPort();
  if (options_.inGiven) state_.SetInputPort(name);
  if (name.empty()) return;
  // A remembered port that is missing stays remembered: it is tried again next time.
  if (!host_.Input().Choose(name))
    waitingMessages_.push_back({InputMissing(name, host_.Controller()->MidiOutput().PortServiceAvailable()),
                                kInputCaption});
}

bool StandaloneProgram::OpenWindow(std::string* error) {
  int width = 410, height = 485;
  ERect* rect = nullptr;
  if (host_.Dispatch(effEditGetRect, 0, 0, &rect) != 0 && rect) {
    width = rect->right - rect->left;
    height = rect->bottom - rect->top;
  }
  window_ = ProgramWindow::Make();
  title_ = Title();
  // Without a window the user saw nothing of this run: the saved state stays as it was.
  if (!window_->Create(width, height, title_, error)) {
    saveState_ = false;
    return false;
  }
  if (host_.Dispatch(effEditOpen, 0, 0, window_->EditorParent()) == 0) {
    *error = "the editor did not open in the window";
    saveState_ = false;
    return false;
  }
  editorOpen_ = true;
  return true;
}

bool StandaloneProgram::Turn(int waitMs) {
  if (!window_) return false;
  const bool open = window_->Pump(waitMs);
  if (!open || host_.QuitRequested()) return false;
  host_.Dispatch(effEditIdle);
  FollowSizeRequest();
  CheckInputPort();
  ShowWaitingMessages();
  const std::string title = Title();
  if (title != title_) {
    title_ = title;
    window_->SetTitle(title_);
  }
  return true;
}

void StandaloneProgram::Finish() {
  if (finished_) return;
  // Set before the work, so a second call, such as the destructor's after main's, does nothing.
  finished_ = true;
  // The editor closes while its parent window still exists. From here on ShowMessage writes to
  // stderr, which is where a failed save is reported.
  if (editorOpen_) host_.Dispatch(effEditClose);
  editorOpen_ = false;
  if (QuenMarzelController* plugin = host_.Controller()) {
    std::string message;
    if (saveState_ && !state_.Save(*plugin, &message)) ShowMessage(message, kStateCaption);
  }
  host_.Stop();
  window_.reset();
}

std::string StandaloneProgram::Title() const {
  QuenMarzelController* plugin = host_.Controller();
  const std::string port = plugin ? plugin->MidiOutput().PortInUse() : std::string();
  if (port.empty()) return std::string("No MIDI output port - ") + kProductName;
  return "MIDI out: " + port + " - " + kProductName;
}

void StandaloneProgram::ShowMessage(const std::string& text, const char* caption) {
  if (editorOpen_) {
    host_.PostNotice(text, caption);
  } else {
    std::fprintf(stderr, "%s: %s\n", caption, text.c_str());
  }
}

void StandaloneProgram::ShowWaitingMessages() {
  std::vector<std::pair<std::string, const char*>> messages;
  // Emptying the queue first means each message is shown once, and one queued during the loop
  // waits for the next turn without disturbing the iteration.
  messages.swap(waitingMessages_);
  for (const auto& message : messages) ShowMessage(message.first, message.second);
}

void StandaloneProgram::FollowSizeRequest() {
  int width = 0, height = 0;
  // A request counts only when both sides are positive.
  if (host_.TakeSizeRequest(&width, &height) && width > 0 && height > 0) window_->Resize(width, height);
}

void StandaloneProgram::CheckInputPort() {
  std::string name;
  if (host_.Input().TakeLost(&name)) ShowMessage(InputLost(name), kInputCaption);
}
