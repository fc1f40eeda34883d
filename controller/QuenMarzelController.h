// The plug-in: the unit's controls as parameters, each change sent as one CC message.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include <windows.h>

#include "controller/CCEchoFilter.h"
#include "controller/HostPortInput.h"
#include "controller/MidiOutputChoice.h"
#include "controller/ParamCCHandler.h"
#include "vst/IEffectVST.h"

class IBasicMainMenu;
struct IMainMenuItem;
class IGraphics;
struct DeviceParamRow;

class QuenMarzelController : public IEffectVST, private CCDepartureListener {
 public:
  static constexpr const char* kChannelParamName = "MIDI Channel";

  explicit QuenMarzelController(audioMasterCallback host);
  ~QuenMarzelController() override;

  // [plug-in lock taken] Sends the parameter's CC message when it has a handler.
  void OnParameterChanged(int index, IParamChangeSource source) override;
  // Pass-through: output 0 gets input 0, output 1 gets input 1.
  void ProcessAudio(double** inputs, double** outputs, int frames) override;
  // The same copy on the host's single-precision samples, bit for bit.
  bool ProcessAudioSingle(float** inputs, float** outputs, int frames) override;

  // [any thread, plug-in lock not held] Queues every handled parameter's CC message in index
  // order and returns at once; with resetToDefaults each is first put back to its default.
  // The messages leave 1 ms apart from the process callbacks (or at once while audio is
  // stopped). The editor and the host are not told here: see AnnounceAllParameters.
  void TransmitState(bool resetToDefaults);
  // [plug-in lock held] A restored chunk queues the whole state once, in table order.
  void OnStateRestored() override;

  // Incoming MIDI passes through unchanged. With "Follow the Unit" on, a CC message on the
  // unit's channel whose number belongs to a device parameter also sets that parameter (a
  // list: the item with the nearest CC value; a number: the value), shows it in the editor and
  // tells the host at the next block boundary. Nothing is sent back: neither the followed
  // change nor the host's answer to it, and the plug-in's own messages coming back are
  // recognised and ignored. [audio thread, audio lock held]
  void HandleIncomingMidi(const IMidiMessage& message) override;
  // [audio thread, audio lock held] Tells the host of each followed change, once per
  // parameter.
  void OnBlockBoundary() override;
  bool BlockBoundaryIsQuiet() const override;
  // [no lock held] Tells the host of the followed changes collected at block boundaries.
  void AfterLocksReleased() override;
  // [effClose] Stops the port sender, so its last messages still reach the host copy.
  void StopOwnSenders() override;
  // [editor thread] Shows a waiting MIDI output notice, once.
  void OnEditorTimer() override;
  // [plug-in lock held] Queues one of the controller's own CC messages for the unit, in line
  // behind the others while the whole state is being queued.
  void QueueControlChange(const IMidiMessage& message) override;

  MidiOutputChoice& MidiOutput() { return midiOutput_; }
  // The clock the echo filter's window runs on: milliseconds, monotonic; null for the system's.
  using EchoClock = std::int64_t (*)();
  void SetEchoClock(EchoClock clock) { echoClock_.store(clock, std::memory_order_release); }
  const CCEchoFilter& Echoes() const { return echoes_; }
  // [editor thread] Brings the main menu's "MIDI Output" submenu and "Follow the Unit" check
  // mark up to date before it opens.
  void OnMainMenuOpening(IBasicMainMenu& menu);

  // Flips the window between topmost and normal stacking without moving it.
  void ToggleAlwaysOnTop(HWND window);
  bool IsAlwaysOnTop() const { return alwaysOnTop_; }

  // The editor this controller builds, null while it has none.
  IGraphics* Editor();

  // [editor thread] Runs a ControllerMenu::Command; the editor's main-menu button calls it
  // after its popup. Other numbers do nothing.
  void RunMenuCommand(int command);

  // Null for spacers, unconfigured records and indexes out of range.
  const ParamCCHandler* HandlerAt(int index) const;
  int HandlerCount() const { return static_cast<int>(handlers_.size()); }

  int AddCCParam(const char* group, const char* name, int minimum, int maximum, int defaultValue, int ccNumber,
                 const char* label);
  int AddCCListParam(const char* name, const std::vector<CCListItem>& items, int defaultIndex, const char* label,
                     const char* group, int ccNumber);
  void AddSpacerParam();

 private:
  void DefineDeviceParameters();
  // Defines the parameter at the running index as the row says, with its handler.
  int AddDeviceParam(const DeviceParamRow& row);
  // The editor, its layout and main menu; its own file, filled in by the editor's code.
  void BuildEditor();
  int TakeNextIndex();
  // [takes the plug-in lock] The queueing part of TransmitState.
  void QueueState(bool resetToDefaults);

  // [editor thread] The commands of the "MIDI Output" submenu and "Follow the Unit".
  void RunMidiOutputCommand(int command);
  // The parameter a followed message sets, when it sets any and it is no echo.
  // [plug-in lock held]
  void FollowUnitMessage(const IMidiMessage& message);
  // Sets the parameter of the unit's CC message: the unit's value is the newest. [plug-in lock held]
  void ApplyUnitValue(int index, const IMidiMessage& message);
  // [audio thread] Follows the messages the echo filter took for echoes that turned out to be
  // moves of the unit, if the plug-in lock is free now.
  void FollowLateMoves();
  // [audio thread] Follows the CC messages waiting for the plug-in lock, if it is free now.
  void FollowWaitingMessages();
  static double FollowedValue(const ParamCCHandler& handler, int ccValue);
  void PrepareFollowing();
  // Reads MidiOutput.ini from the folder of GuiScale.ini and applies it.
  void LoadMidiOutputSettings();
  // [editor thread] Shows the notices a host that feeds port input holds for the user.
  void ShowHostNotices(IGraphics& editor);
  // The main menu's items: the table, with "MIDI Input" last when the host feeds port input.
  std::vector<IMainMenuItem> MainMenuItems();
  // [editor thread] Lists the input ports afresh for the "MIDI Input" submenu, if there is one.
  void UpdateMidiInputMenu(IBasicMainMenu& menu);
  // [editor thread] Runs a "MIDI Input" command; false for any other command.
  bool RunMidiInputCommand(int command);

  std::map<int, std::unique_ptr<ParamCCHandler>> handlers_;
  int nextParamIndex_ = 0;
  bool alwaysOnTop_ = false;

  // Following the unit. Sized at construction, so the audio thread never allocates: the
  // parameter of each CC number (-1 none), the parameters waiting to be told to the host, and
  // per parameter the value following set last (the host's echo of it is not sent on).
  static constexpr int kCCNumbers = 128;
  int paramOfCC_[kCCNumbers];
  std::vector<int> automationWaiting_;
  std::vector<char> automationQueued_;
  std::vector<char> followed_;
  std::vector<double> followedValue_;
  std::vector<double> followedNormalized_;  // what the host is told at the block boundary
  CCEchoFilter echoes_;
  // [the queue's consumer] Each message as it leaves, noted while following the unit, so that
  // it is known when it comes back.
  void Departed(std::uint8_t status, std::uint8_t number, std::uint8_t value, bool repeat) override;
  // A followed change the host has not been told yet, set aside when the parameter is changed
  // again (by the host, the editor or a restore) before the host is told: the host knows that
  // newer value already. [any thread]
  std::unique_ptr<std::atomic<bool>[]> automationOverridden_;
  std::atomic<EchoClock> echoClock_{nullptr};
  std::int64_t EchoNow() const;
  std::atomic<bool> automationPending_{false};
  // The unit's channel (0..15) as incoming messages are filtered by it; kept by
  // OnParameterChanged so that the audio thread needs no lock to read it.
  std::atomic<int> followChannel_{0};
  bool queueingState_ = false;  // [plug-in lock] QueueState is running
  // [audio lock] CC messages to follow that found the plug-in lock busy: the audio thread
  // never waits for it, so they wait here for the next block, the latest per CC number.
  // A change of the plug-in's own queued for the number meanwhile makes it stale: the flag is
  // cleared then, under the plug-in lock (QueueControlChange), so it is atomic.
  IMidiMessage followWaiting_[kCCNumbers] = {};
  std::atomic<bool> followIsWaiting_[kCCNumbers] = {};
  std::atomic<bool> anyFollowWaiting_{false};  // written under the audio lock; read by quiet blocks
  std::vector<std::string> menuPortNames_;  // the ports as the menu last showed them
  std::vector<std::string> menuInputNames_;  // the input ports as the menu last showed them
  HostPortInput hostPortInput_;
  MidiOutputChoice midiOutput_{this};  // last: its sender stops before the rest goes
};
