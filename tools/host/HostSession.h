// One loaded plug-in instance driven by the host program: answers its callbacks, prints the
// MIDI it hands over, and offers the operations the script commands use. Output is plain
// text without addresses or timings, so two runs compare byte for byte.
#pragma once

#include <atomic>
#include <cstdio>
#include <string>

#include "tools/host/ModuleLoader.h"

struct HostIdentity {
  std::string product = "qmhost";
  VstIntPtr vendorVersion = 10000;
};

class HostSession {
 public:
  HostSession(const HostIdentity& identity, std::FILE* out);
  ~HostSession();  // closes the plug-in if the script did not

  // Calls the entry and prints the effect record; false when no record came back.
  bool Start(PluginEntryProc entry);
  void Open();
  void Close();
  // effMainsChanged around the blocks of one "process" command.
  void Resume();
  void Suspend();
  bool IsOpen() const { return effect_ != nullptr; }
  AEffect* Effect() const { return effect_; }
  std::FILE* Out() const { return out_; }

  VstIntPtr Dispatch(VstInt32 opcode, VstInt32 index = 0, VstIntPtr value = 0, void* ptr = nullptr, float opt = 0.0f);
  std::string ParamText(VstInt32 opcode, VstInt32 index);
  // Index from a number or an exact parameter name; -1 when neither fits.
  int FindParam(const std::string& nameOrIndex);
  void PrintParam(int index);

  // The last editor size the plug-in asked for (audioMasterSizeWindow; any thread); 0 x 0 before.
  void RequestedEditorSize(int* width, int* height) const {
    *width = requestedWidth_.load();
    *height = requestedHeight_.load();
  }

  static VstIntPtr VSTCALLBACK Callback(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr,
                                        float opt);

 private:
  VstIntPtr Answer(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt);
  void PrintEvents(const VstEvents* events);
  // Before the first marked message, and before the first one handed over while closing, one
  // line that says why it comes (again).
  void NoteWhyMessagesRepeat();
  void PrintEffectRecord();

  HostIdentity identity_;
  std::FILE* out_;
  AEffect* effect_ = nullptr;
  std::atomic<int> requestedWidth_{0};
  std::atomic<int> requestedHeight_{0};
  bool processing_ = false;  // between Resume and Suspend: MIDI handed over is inside process
  bool closing_ = false;     // inside effClose
  bool outsideNoted_ = false;
  bool closeNoted_ = false;
  // MIDI messages handed over: inside process calls, outside one, and during effClose.
  int midiInside_ = 0;
  int midiOutside_ = 0;
  int midiAtClose_ = 0;
};
