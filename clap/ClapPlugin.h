// One CLAP plug-in instance: translates its host's calls into calls on the controller seam
// and the seam's calls back into the host's extensions. It holds no behaviour of its own.
//
// Call order (CLAP's): create ─▶ Init ─▶ [Activate ─▶ [StartProcessing ─▶ Process* ─▶
// StopProcessing]* ─▶ Deactivate]* ─▶ destroy. A call made out of that order, or with null
// pointers, is answered with false, an error status or nothing, and changes nothing.
//
// Parameter changes the controller makes itself go to the host as CLAP_EVENT_PARAM_VALUE
// events: inside a process call in its out-events; outside one into ClapParamOutbox, with the
// host asked (params request_flush) to take them in its next process call or params flush.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>

#include "clap/ClapAbi.h"
#include "clap/ClapEditorLoop.h"
#include "clap/ClapParamOutbox.h"
#include "seam/ControllerSeam.h"

class ClapPlugin final : public ISeamHost {
 public:
  // Room for incoming MIDI in one block; more is dropped (the seam takes no more either).
  static constexpr int kMaxMidiInPerCall = 256;

  // [main] The record for the host, owned by the new instance until the host destroys it.
  static const clap_abi::clap_plugin* Create(const clap_abi::clap_host* host,
                                             const clap_abi::clap_plugin_descriptor* descriptor);
  // The instance behind a record; null for a null record or one not made by Create.
  static ClapPlugin* From(const clap_abi::clap_plugin* plugin);
  ~ClapPlugin() override;

  // ---- The plug-in record's calls, each with CLAP's thread and state in ClapAbi.h.
  bool Init();
  bool Activate(double sampleRate, std::uint32_t maxFrames);
  void Deactivate();
  bool StartProcessing();
  void StopProcessing();
  clap_abi::clap_process_status Process(const clap_abi::clap_process* process);
  void OnMainThread();

  // ---- params.
  std::uint32_t ParamCount() const { return static_cast<std::uint32_t>(paramCount_); }
  bool ParamInfo(std::uint32_t index, clap_abi::clap_param_info* info) const;
  bool ParamValue(clap_abi::clap_id id, double* value) const;
  bool ValueToText(clap_abi::clap_id id, double value, char* display, std::uint32_t size) const;
  bool TextToValue(clap_abi::clap_id id, const char* display, double* value) const;
  void Flush(const clap_abi::clap_input_events* in, const clap_abi::clap_output_events* out);

  // ---- state: the seam's chunk, byte for byte.
  bool SaveState(const clap_abi::clap_ostream* stream);
  bool LoadState(const clap_abi::clap_istream* stream);

  // ---- gui: embedded only. Its corner grip sizes it and asks the host to follow (request_resize);
  // the host may size it too, by the grip's rules.
  static bool GuiApiSupported(const char* api, bool floating);
  bool GuiCreate(const char* api, bool floating);
  void GuiDestroy();
  bool GuiSize(std::uint32_t* width, std::uint32_t* height);
  // Both sides resize; the aspect ratio is kept (the design's) while the editor scales as a whole.
  bool GuiResizeHints(clap_abi::clap_gui_resize_hints* hints);
  // The nearest size the editor can take, in place; false before create or with null pointers.
  bool GuiAdjustSize(std::uint32_t* width, std::uint32_t* height);
  // Sizes the open editor to the nearest size it can take; true only when it took exactly this
  // one. False, with nothing changed, before set_parent and while hidden. A set_size that
  // answers the grip's own request_resize starts no resize of its own.
  bool GuiSetSize(std::uint32_t width, std::uint32_t height);
  bool GuiSetParent(const clap_abi::clap_window* window);
  bool GuiShow();
  bool GuiHide();

  // ---- timer-support and posix-fd-support (Linux): the editor's work on the host's main loop.
  void OnTimer(clap_abi::clap_id timerId);
  void OnFd(int fd);

  // ---- ISeamHost.
  void BeginEdit(int id) override;
  void PerformEdit(int id, double normalized) override;
  void EndEdit(int id) override;
  void RescanValues() override;
  void RequestProcess() override;
  bool ResizeView(int width, int height) override;
  std::string HostName() override;

 private:
  ClapPlugin(const clap_abi::clap_host* host, const clap_abi::clap_plugin_descriptor* descriptor);
  template <class Extension>
  const Extension* HostExtension(const char* id) const;
  bool IsMainThread() const;
  bool IsParameter(clap_abi::clap_id id) const;
  double PlainValue(int id, double normalized) const;
  void RequestFlush();
  bool OpenEditor(std::uintptr_t parent);
  int TakeInputEvents(const clap_abi::clap_input_events* in, SeamParamChange* params, SeamMidiEvent* midi,
                      int* midiCount);
  void PushOutbox(const clap_abi::clap_output_events* out);
  void PushParamValue(const clap_abi::clap_output_events* out, int id, double normalized, std::uint32_t time);
  static void PushGesture(const clap_abi::clap_output_events* out, int id, std::uint16_t type);

  clap_abi::clap_plugin record_ = {};
  const clap_abi::clap_host* host_;
  // The host's extensions, asked for in Init; null where the host has none.
  const clap_abi::clap_host_params* hostParams_ = nullptr;
  const clap_abi::clap_host_gui* hostGui_ = nullptr;
  const clap_abi::clap_host_thread_check* hostThreadCheck_ = nullptr;
  std::thread::id mainThread_;
  std::unique_ptr<ClapEditorLoop> editorLoop_;  // set in Init; used when the host has both extensions

  std::unique_ptr<ControllerSeam> seam_;  // set by Init
  int paramIds_[ControllerSeam::kParameterCount] = {};  // the non-spacer ids, in id order
  int paramCount_ = 0;
  ClapParamOutbox outbox_;
  std::atomic<bool> rescanOwed_{false};

  std::atomic<bool> active_{false};      // [main, read by the audio thread]
  std::atomic<bool> processing_{false};  // [audio, read anywhere]
  bool guiCreated_ = false;              // [main]
  std::uintptr_t guiParent_ = 0;         // [main] 0 until set_parent

  // Scratch of one process call, sized once: the audio thread allocates nothing.
  struct Block;
  static void AimAtScratch(SeamProcessCall& call, Block& block);
  std::unique_ptr<Block> block_;
};
