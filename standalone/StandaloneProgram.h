// The stand-alone program's run: the host with the plug-in, the window with its editor, the
// ports from the command line or the last run, and the state kept between runs.
//
//   Start      builds the plug-in, restores the state (the last run's, or --state FILE),
//              chooses the ports, and queues the whole state once for the unit (paced by the
//              plug-in's own sender, 1 ms apart, when an output port is in use)
//   OpenWindow shows the editor in the program's window
//   Turn       one pass of the window loop: window events, the editor's size requests, a lost
//              input port, the title; it ends the loop once the window is closed or the user
//              chose Main Menu > Quit
//   Finish     closes the editor and saves the state and the input port
//
// All on one thread, the program's window thread.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "standalone/ProgramHost.h"
#include "standalone/ProgramOptions.h"
#include "standalone/ProgramState.h"
#include "standalone/ProgramWindow.h"

class StandaloneProgram {
 public:
  static constexpr const char* kProductName = "QUEN Marzel Controller";  // as hosts list the plug-in
  static constexpr const char* kInputCaption = "MIDI Input";
  static constexpr const char* kOutputCaption = "MIDI Output";
  static constexpr const char* kStateCaption = "Controller State";

  StandaloneProgram(ProgramOptions options, std::unique_ptr<IMidiInPortList> inputs, std::string settingsFolder);
  ~StandaloneProgram();  // Finish()
  StandaloneProgram(const StandaloneProgram&) = delete;
  StandaloneProgram& operator=(const StandaloneProgram&) = delete;

  // False with one line for the user when the plug-in cannot be built or --state FILE cannot
  // be read; messages for a damaged saved state or a missing port wait for the window.
  bool Start(std::string* error);
  bool OpenWindow(std::string* error);
  // False once the user has closed the window or chosen Quit.
  bool Turn(int waitMs);
  void Finish();

  // The window's title: where the messages go (or that no port is chosen), then the product,
  // so a title cut short by the window manager still shows the port.
  std::string Title() const;
  ProgramHost& Host() { return host_; }
  ProgramWindow* Window() { return window_.get(); }

 private:
  void ChooseInput();
  void ShowMessage(const std::string& text, const char* caption);
  void ShowWaitingMessages();
  void FollowSizeRequest();
  void CheckInputPort();

  ProgramOptions options_;
  ProgramState state_;
  ProgramHost host_;
  std::unique_ptr<ProgramWindow> window_;
  bool editorOpen_ = false;
  bool finished_ = false;
  bool saveState_ = true;  // false while a damaged file that could not be set aside is there
  std::string title_;
  std::vector<std::pair<std::string, const char*>> waitingMessages_;  // text, caption
};
