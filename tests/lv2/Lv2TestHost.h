// A tiny LV2 host for the tests: loads the built bundle's module with dlopen, maps URIs, owns
// a buffer for every port, writes the MIDI input sequence and reads the MIDI output back.
#pragma once

#include <lv2/atom/atom.h>
#include <lv2/core/lv2.h>
#include <lv2/state/state.h>
#include <lv2/ui/ui.h>
#include <lv2/urid/urid.h>

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "lv2/Lv2PortLayout.h"
#include "seam/ControllerSeam.h"

// The module, loaded once per test program.
class Lv2Module {
 public:
  static Lv2Module& Get();
  const LV2_Descriptor* Plugin() const { return plugin_; }
  const LV2UI_Descriptor* Editor() const { return editor_; }
  const LV2_Descriptor* PluginAt(std::uint32_t index) const;
  const LV2UI_Descriptor* EditorAt(std::uint32_t index) const;
  std::string BundlePath() const;

 private:
  Lv2Module();
  void* handle_ = nullptr;
  const LV2_Descriptor* plugin_ = nullptr;
  const LV2UI_Descriptor* editor_ = nullptr;
};

// URIs to numbers, as a host's urid:map does.
class UridMap {
 public:
  UridMap();
  LV2_URID Map(const char* uri);
  LV2_Feature* Feature() { return &feature_; }

 private:
  static LV2_URID MapProc(LV2_URID_Map_Handle handle, const char* uri);
  std::map<std::string, LV2_URID> ids_;
  LV2_URID_Map map_;
  LV2_Feature feature_;
};

struct Lv2MidiEvent {
  std::int64_t frame = 0;
  std::vector<std::uint8_t> bytes;
  bool operator==(const Lv2MidiEvent& other) const { return frame == other.frame && bytes == other.bytes; }
};

// A host-side state store: what save handed over, by key.
struct Lv2StateStore {
  struct Property {
    std::vector<std::uint8_t> bytes;
    std::uint32_t type = 0;
    std::uint32_t flags = 0;
  };
  std::map<std::uint32_t, Property> properties;
  static LV2_State_Status Store(LV2_State_Handle handle, std::uint32_t key, const void* value, std::size_t size,
                                std::uint32_t type, std::uint32_t flags);
  static const void* Retrieve(LV2_State_Handle handle, std::uint32_t key, std::size_t* size, std::uint32_t* type,
                              std::uint32_t* flags);
};

// One instance with every port connected to a buffer of its own (audio in place on request).
class Lv2TestInstance {
 public:
  static constexpr std::uint32_t kMaxFrames = 4096;
  static constexpr double kSampleRate = 48000.0;

  explicit Lv2TestInstance(bool inPlace = false);
  ~Lv2TestInstance();
  bool Valid() const { return handle_ != nullptr; }

  // A control by the name the table gives it.
  int ControlNamed(const char* name) const;
  int IdOfControl(int k) const { return layout_->IdOfControl(k); }
  int ControlCount() const { return layout_->ControlCount(); }
  float& Input(int k) { return controlIn_[static_cast<std::size_t>(k)]; }
  float Output(int k) const { return controlOut_[static_cast<std::size_t>(k)]; }
  float* Audio(std::uint32_t port) { return audio_[port].data(); }
  const ControllerSeam& Table() const { return *tableSeam_; }

  void Activate();
  void Deactivate();
  // One run of the given frames with these incoming events; returns the outgoing ones.
  std::vector<Lv2MidiEvent> Run(std::uint32_t frames, const std::vector<Lv2MidiEvent>& in = {});
  // One run as a host makes it: the output sequence's room set again, the input left as the
  // last Run wrote it, nothing read back.
  void RunBare(std::uint32_t frames);
  // Runs this many blocks (enough for a whole state, 1 ms apart, with room after it); every
  // event, frames counted from the first run's start.
  std::vector<Lv2MidiEvent> RunBlocks(int blocks = 40, std::uint32_t frames = 512);

  LV2_State_Status Save(Lv2StateStore& store);
  LV2_State_Status Restore(Lv2StateStore& store);
  LV2_Handle Handle() const { return handle_; }
  UridMap& Map() { return map_; }
  const Lv2PortLayout& Layout() const { return *layout_; }

 private:
  struct SilentHost : ISeamHost {
    void PerformEdit(int, double) override {}
    void RescanValues() override {}
    void RequestProcess() override {}
    bool ResizeView(int, int) override { return false; }
  };
  const LV2_State_Interface* State() const;

  UridMap map_;
  SilentHost silent_;
  std::unique_ptr<ControllerSeam> tableSeam_;  // the parameter table, for the port layout
  std::unique_ptr<Lv2PortLayout> layout_;
  LV2_Handle handle_ = nullptr;
  std::array<std::vector<float>, 4> audio_;
  std::vector<float> controlIn_;
  std::vector<float> controlOut_;
  std::vector<std::uint64_t> midiIn_;   // 8-byte aligned atom buffers
  std::vector<std::uint64_t> midiOut_;
};
