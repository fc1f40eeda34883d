/*
 * Stands in for an LV2 host, so the tests drive the plug-in through its C entry points alone. All
 * instances share one loaded module, but each has its own URI map, so a number mapped by one must
 * not be used with another. The constructor instantiates the plug-in and connects its ports; after
 * that a test writes the control inputs and calls Run, which builds the MIDI input, runs the
 * plug-in and copies its events out. Save and Restore pass a store as the handle of the static
 * callbacks, which move property bytes in and out of it.
 */
#include "tests/lv2/Lv2TestHost.h"

#include <dlfcn.h>
#include <lv2/atom/util.h>
#include <lv2/midi/midi.h>

#include <cstring>
#include <stdexcept>

#include "lv2/Lv2Identity.h"

Lv2Module& Lv2Module::Get() {
  // If the load throws, the static stays uninitialised and the next call tries again.
  static Lv2Module module;
  return module;
}

std::string Lv2Module::BundlePath() const { return QMC_LV2_BUNDLE_DIR; }

Lv2Module::Lv2Module() {
  const std::string path = BundlePath() + "/" + Lv2Identity::kBinaryName;
  // RTLD_NOW resolves the module's symbols here, so a missing one fails with dlerror's text
  // instead of in the middle of a test.
  handle_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle_) throw std::runtime_error(std::string("cannot load ") + path + ": " + dlerror());
  plugin_ = PluginAt(0);
  editor_ = EditorAt(0);
}

const LV2_Descriptor* Lv2Module::PluginAt(std::uint32_t index) const {
  // A module without this entry point gives a null descriptor, not a call through null.
  auto entry = reinterpret_cast<LV2_Descriptor_Function>(dlsym(handle_, "lv2_descriptor"));
  return entry ? entry(index) : nullptr;
}

const LV2UI_Descriptor* Lv2Module::EditorAt(std::uint32_t index) const {
  auto entry = reinterpret_cast<LV2UI_DescriptorFunction>(dlsym(handle_, "lv2ui_descriptor"));
  return entry ? entry(index) : nullptr;
}

// The feature points at map_ and map_ points back at this object, so a UridMap must stay where it
// was built.
UridMap::UridMap() : map_{this, &MapProc}, feature_{LV2_URID__map, &map_} {}

LV2_URID UridMap::Map(const char* uri) {
  auto found = ids_.find(uri);
  if (found != ids_.end()) return found->second;
  // Numbers start at 1, since LV2 keeps 0 for "no URID": the first URI gets 1, the second 2, and a
  // repeated one its old number.
  const LV2_URID id = static_cast<LV2_URID>(ids_.size() + 1);
  ids_.emplace(uri, id);
  return id;
}

LV2_URID UridMap::MapProc(LV2_URID_Map_Handle handle, const char* uri) { return static_cast<UridMap*>(handle)->Map(uri); }

LV2_State_Status Lv2StateStore::Store(LV2_State_Handle handle, std::uint32_t key, const void* value, std::size_t size,
                                      std::uint32_t type, std::uint32_t flags) {
  auto& store = *static_cast<Lv2StateStore*>(handle);
  const auto* bytes = static_cast<const std::uint8_t*>(value);
  // The bytes are copied, because the caller's pointer need not outlive this call; a second store
  // under the same key replaces the first.
  store.properties[key] = Property{std::vector<std::uint8_t>(bytes, bytes + size), type, flags};
  return LV2_STATE_SUCCESS;
}

const void* Lv2StateStore::Retrieve(LV2_State_Handle handle, std::uint32_t key, std::size_t* size, std::uint32_t* type,
                                    std::uint32_t* flags) {
  auto& store = *static_cast<Lv2StateStore*>(handle);
  auto found = store.properties.find(key);
  if (found == store.properties.end()) return nullptr;
  *size = found->second.bytes.size();
  *type = found->second.type;
  *flags = found->second.flags;
  // The store still owns these bytes, so it must stay unchanged while restore reads them.
  return found->second.bytes.data();
}

Lv2TestInstance::Lv2TestInstance(bool inPlace) {
  tableSeam_ = ControllerSeam::Create(silent_);
  // Made before the plug-in, so the control lookups work even when instantiate refuses.
  layout_.reset(new Lv2PortLayout(*tableSeam_));
  const LV2_Feature* features[] = {map_.Feature(), nullptr};
  const LV2_Descriptor* plugin = Lv2Module::Get().Plugin();
  handle_ = plugin->instantiate(plugin, kSampleRate, Lv2Module::Get().BundlePath().c_str(), features);
  if (!handle_) return;
  for (auto& channel : audio_) channel.assign(kMaxFrames, 0.0f);
  for (std::uint32_t port = 0; port < 4; ++port) {
    // In place, an output shares the buffer of its input: port 3 gets buffer 1.
    const std::uint32_t buffer = inPlace && port >= Lv2PortLayout::kAudioOutLeft ? port - 2 : port;
    plugin->connect_port(handle_, port, audio_[buffer].data());
  }
  midiIn_.assign(1024, 0);
  midiOut_.assign(Lv2PortLayout::kMidiOutBytes / 8, 0);
  plugin->connect_port(handle_, Lv2PortLayout::kMidiIn, midiIn_.data());
  plugin->connect_port(handle_, Lv2PortLayout::kMidiOut, midiOut_.data());
  // Both vectors get their final size before any port is connected; growing them later would leave
  // the plug-in with dangling pointers.
  controlIn_.resize(static_cast<std::size_t>(ControlCount()));
  // An output the plug-in has not written yet still reads -1.
  controlOut_.assign(static_cast<std::size_t>(ControlCount()), -1.0f);
  for (int k = 0; k < ControlCount(); ++k) {
    controlIn_[static_cast<std::size_t>(k)] = static_cast<float>(Table().ParameterInfo(IdOfControl(k)).defaultPlain);
    plugin->connect_port(handle_, layout_->InputPortOfControl(k), &controlIn_[static_cast<std::size_t>(k)]);
    plugin->connect_port(handle_, layout_->OutputPortOfControl(k), &controlOut_[static_cast<std::size_t>(k)]);
  }
}

Lv2TestInstance::~Lv2TestInstance() {
  if (handle_) Lv2Module::Get().Plugin()->cleanup(handle_);
}

int Lv2TestInstance::ControlNamed(const char* name) const {
  for (int k = 0; k < ControlCount(); ++k)
    if (Table().ParameterInfo(IdOfControl(k)).name == name) return k;
  // Throws, so a misspelt name ends the test instead of giving a wrong index.
  throw std::runtime_error(std::string("no control named ") + name);
}

void Lv2TestInstance::Activate() { Lv2Module::Get().Plugin()->activate(handle_); }
void Lv2TestInstance::Deactivate() { Lv2Module::Get().Plugin()->deactivate(handle_); }

std::vector<Lv2MidiEvent> Lv2TestInstance::Run(std::uint32_t frames, const std::vector<Lv2MidiEvent>& in) {
  auto* input = reinterpret_cast<LV2_Atom_Sequence*>(midiIn_.data());
  input->atom.type = map_.Map(LV2_ATOM__Sequence);
  input->atom.size = sizeof(LV2_Atom_Sequence_Body);
  input->body.unit = 0;
  input->body.pad = 0;
  // An atom's size leaves out its own header, so the capacity does too: 1024 words give 8192 - 8 =
  // 8184 bytes.
  const std::uint32_t inputCapacity = static_cast<std::uint32_t>(midiIn_.size() * 8 - sizeof(LV2_Atom));
  for (const Lv2MidiEvent& event : in) {
    struct {
      LV2_Atom_Event header;
      // An incoming event can hold at most 16 bytes.
      std::uint8_t bytes[16];
    } message = {};
    message.header.time.frames = event.frame;
    message.header.body.type = map_.Map(LV2_MIDI__MidiEvent);
    message.header.body.size = static_cast<std::uint32_t>(event.bytes.size());
    std::memcpy(message.bytes, event.bytes.data(), event.bytes.size());
    lv2_atom_sequence_append_event(input, inputCapacity, &message.header);
  }
  auto* output = reinterpret_cast<LV2_Atom_Sequence*>(midiOut_.data());
  output->atom.type = 0;
  // LV2 has the host put the room for the output into size before each run; the plug-in then
  // overwrites it with what it wrote. Type 0 matches no mapped URI, so an untouched buffer reads
  // as no events below.
  output->atom.size = static_cast<std::uint32_t>(midiOut_.size() * 8 - sizeof(LV2_Atom));

  Lv2Module::Get().Plugin()->run(handle_, frames);

  std::vector<Lv2MidiEvent> out;
  if (output->atom.type != map_.Map(LV2_ATOM__Sequence)) return out;
  LV2_ATOM_SEQUENCE_FOREACH(output, event) {
    if (event->body.type != map_.Map(LV2_MIDI__MidiEvent)) continue;
    const auto* bytes = static_cast<const std::uint8_t*>(LV2_ATOM_BODY_CONST(&event->body));
    out.push_back({event->time.frames, std::vector<std::uint8_t>(bytes, bytes + event->body.size)});
  }
  return out;
}

void Lv2TestInstance::RunBare(std::uint32_t frames) {
  auto* output = reinterpret_cast<LV2_Atom_Sequence*>(midiOut_.data());
  output->atom.size = static_cast<std::uint32_t>(midiOut_.size() * 8 - sizeof(LV2_Atom));
  Lv2Module::Get().Plugin()->run(handle_, frames);
}

std::vector<Lv2MidiEvent> Lv2TestInstance::RunBlocks(int blocks, std::uint32_t frames) {
  std::vector<Lv2MidiEvent> all;
  for (int block = 0; block < blocks; ++block) {
    std::vector<Lv2MidiEvent> sent = Run(frames);
    for (Lv2MidiEvent& event : sent) {
      // Makes frames count across blocks: frame 10 of block 2 at 512 frames becomes 1034.
      event.frame += static_cast<std::int64_t>(block) * frames;
      all.push_back(event);
    }
  }
  return all;
}

const LV2_State_Interface* Lv2TestInstance::State() const {
  return static_cast<const LV2_State_Interface*>(Lv2Module::Get().Plugin()->extension_data(LV2_STATE__interface));
}

LV2_State_Status Lv2TestInstance::Save(Lv2StateStore& store) {
  return State()->save(handle_, &Lv2StateStore::Store, &store, LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE, nullptr);
}

LV2_State_Status Lv2TestInstance::Restore(Lv2StateStore& store) {
  return State()->restore(handle_, &Lv2StateStore::Retrieve, &store, 0, nullptr);
}
