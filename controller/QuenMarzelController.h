// The plug-in: the unit's controls as parameters, each change sent as one CC message.
#pragma once

#include <map>
#include <memory>
#include <vector>

#include <windows.h>

#include "controller/ParamCCHandler.h"
#include "vst/IEffectVST.h"

class IGraphics;
struct DeviceParamRow;

class QuenMarzelController : public IEffectVST {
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

  std::map<int, std::unique_ptr<ParamCCHandler>> handlers_;
  int nextParamIndex_ = 0;
  bool alwaysOnTop_ = false;
};
