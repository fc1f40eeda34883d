/*
 * Hosts one plug-in for a command-line session: it takes the plug-in's effect record from its
 * entry call, sends it opcodes, answers its callbacks and logs both sides to a given stream. Start
 * must succeed before the rest is used, then Open, any number of Resume and Suspend pairs, and
 * Close. Requests go out through Dispatch, and what the plug-in asks or hands over comes back
 * through the static Callback into Answer. The processing and closing flags decide how each MIDI
 * message that arrives there is labelled and counted.
 */
#include "tools/host/HostSession.h"

#include <cstdlib>
#include <cstring>

namespace {
// The session whose entry call is running, for callbacks made before the record exists.
HostSession* sessionStarting = nullptr;

// Reads the code from its high byte down, so 0x41424344 gives "ABCD". Bytes outside printable
// ASCII become dots, which keeps the text four characters long and the log readable.
std::string FourCharText(VstInt32 code) {
  std::string text;
  for (int shift = 24; shift >= 0; shift -= 8) {
    const char c = static_cast<char>((static_cast<std::uint32_t>(code) >> shift) & 0xff);
    text += (c >= 32 && c < 127) ? c : '.';
  }
  return text;
}
}  // namespace

HostSession::HostSession(const HostIdentity& identity, std::FILE* out) : identity_(identity), out_(out) {}

HostSession::~HostSession() {
  if (effect_) Close();
}

bool HostSession::Start(PluginEntryProc entry) {
  // The plug-in may call back from inside its entry function, when no record carries our pointer
  // yet, so Callback falls back on this variable for just that call.
  sessionStarting = this;
  effect_ = entry(&Callback);
  sessionStarting = nullptr;
  if (!effect_ || effect_->magic != kEffectMagic) {
    // Clearing the pointer keeps the destructor from sending effClose to a rejected record.
    effect_ = nullptr;
    return false;
  }
  // From here on Callback finds the session through the record itself, including for callbacks
  // made while the record is being printed.
  effect_->user = this;
  PrintEffectRecord();
  return true;
}

void HostSession::PrintEffectRecord() {
  const AEffect& e = *effect_;
  std::fprintf(out_, "effect record:\n");
  std::fprintf(out_, "  magic        %s\n", FourCharText(e.magic).c_str());
  std::fprintf(out_, "  uniqueID     0x%08X (%s)\n", static_cast<unsigned>(e.uniqueID), FourCharText(e.uniqueID).c_str());
  std::fprintf(out_, "  version      %d\n", e.version);
  std::fprintf(out_, "  numPrograms  %d\n", e.numPrograms);
  std::fprintf(out_, "  numParams    %d\n", e.numParams);
  std::fprintf(out_, "  numInputs    %d\n", e.numInputs);
  std::fprintf(out_, "  numOutputs   %d\n", e.numOutputs);
  std::fprintf(out_, "  flags        0x%04X\n", static_cast<unsigned>(e.flags));
  std::fprintf(out_, "  initialDelay %d\n", e.initialDelay);
  std::fprintf(out_, "  ioRatio      %.6f\n", static_cast<double>(e.ioRatio));
  char name[256] = {};
  Dispatch(effGetEffectName, 0, 0, name);
  std::fprintf(out_, "  effect name  \"%s\"\n", name);
  // Cleared so that a plug-in which leaves the vendor unanswered shows an empty string and not its
  // effect name again.
  std::memset(name, 0, sizeof(name));
  Dispatch(effGetVendorString, 0, 0, name);
  std::fprintf(out_, "  vendor       \"%s\"\n", name);
  std::fprintf(out_, "  vst version  %d\n", static_cast<int>(Dispatch(effGetVstVersion)));
}

void HostSession::Open() {
  Dispatch(effOpen);
  Dispatch(effSetSampleRate, 0, 0, nullptr, 44100.0f);
  Dispatch(effSetBlockSize, 0, 512);
  // Audio runs only inside a "process" command (Resume .. Suspend): between commands the
  // plug-in is suspended, so it hands its MIDI over at once and the output never depends on
  // timing. What it hands over then is marked: many hosts drop it, so the plug-in hands its CC
  // messages over again inside the next process calls.
  std::fprintf(out_, "opened (44100 Hz, 512 frames)\n");
}

void HostSession::Resume() {
  Dispatch(effMainsChanged, 0, 1);
  // Set only after the switch-on call returns, so MIDI sent during that call counts as outside
  // processing.
  processing_ = true;
}

void HostSession::Suspend() {
  // Cleared before the switch-off call, so MIDI the plug-in sends while suspending also counts as
  // outside.
  processing_ = false;
  Dispatch(effMainsChanged, 0, 0);
}

void HostSession::Close() {
  // Must be set before effClose, because messages sent during that call are counted apart. With 5
  // inside, 5 outside and 2 at closing, the summary reports 12 in total.
  closing_ = true;
  effect_->dispatcher(effect_, effClose, 0, 0, nullptr, 0.0f);
  // Dispatch then returns 0, and the destructor does not close a second time.
  effect_ = nullptr;
  std::fprintf(out_, "closed\n");
  std::fprintf(out_, "summary: the plug-in handed the host %d MIDI messages: %d inside process calls, %d outside one",
               midiInside_ + midiOutside_ + midiAtClose_, midiInside_, midiOutside_);
  std::fprintf(out_, " and %d again as it closed\n", midiAtClose_);
}

// Returns 0 without a live effect, before a successful Start or after Close.
VstIntPtr HostSession::Dispatch(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt) {
  return effect_ ? effect_->dispatcher(effect_, opcode, index, value, ptr, opt) : 0;
}

std::string HostSession::ParamText(VstInt32 opcode, VstInt32 index) {
  char text[256] = {};
  Dispatch(opcode, index, 0, text);
  text[sizeof(text) - 1] = '\0';
  return text;
}

int HostSession::FindParam(const std::string& nameOrIndex) {
  char* end = nullptr;
  const long number = std::strtol(nameOrIndex.c_str(), &end, 10);
  // A text that is a whole number is taken as an index and never tried as a name: with 10
  // parameters, "3" gives 3 and "12" gives -1. "3 Band" stops at the space and goes on to the name
  // search, as does an empty text, which would otherwise read as 0.
  if (!nameOrIndex.empty() && *end == '\0') return number >= 0 && number < effect_->numParams ? static_cast<int>(number) : -1;
  for (int i = 0; i < effect_->numParams; ++i) {
    // Names must match exactly, case included, and the lowest index wins among duplicates.
    if (ParamText(effGetParamName, i) == nameOrIndex) return i;
  }
  return -1;
}

void HostSession::PrintParam(int index) {
  const float normalized = effect_->getParameter(effect_, index);
  const std::string label = ParamText(effGetParamLabel, index);
  std::fprintf(out_, "  param %2d %-20s = %-14s%s%s (normalised %.6f)\n", index,
               ("\"" + ParamText(effGetParamName, index) + "\"").c_str(), ParamText(effGetParamDisplay, index).c_str(),
               label.empty() ? "" : " ", label.c_str(), static_cast<double>(normalized));
}

VstIntPtr VSTCALLBACK HostSession::Callback(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value,
                                            void* ptr, float opt) {
  // The record's own pointer comes first; with neither it nor a starting session, the callback is
  // answered with 0.
  HostSession* session = effect && effect->user ? static_cast<HostSession*>(effect->user) : sessionStarting;
  return session ? session->Answer(opcode, index, value, ptr, opt) : 0;
}

VstIntPtr HostSession::Answer(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt) {
  switch (opcode) {
    case audioMasterSizeWindow:  // the editor in a real host window asks it to follow
      // The width comes in index and the height in value; they are only stored here, and no window
      // is resized.
      requestedWidth_ = index;
      requestedHeight_ = static_cast<int>(value);
      return 1;
    case audioMasterVersion:
      return kVstVersion;
    case audioMasterProcessEvents:
      PrintEvents(static_cast<const VstEvents*>(ptr));
      return 1;
    case audioMasterGetProductString:
      if (ptr) {
        // The plug-in's buffer must hold 64 bytes. strncpy adds no terminator when the name has 63
        // characters or more, hence the explicit one.
        std::strncpy(static_cast<char*>(ptr), identity_.product.c_str(), 63);
        static_cast<char*>(ptr)[63] = '\0';
      }
      return 1;
    case audioMasterGetVendorVersion:
      return identity_.vendorVersion;
    case audioMasterAutomate:
      std::fprintf(out_, "  host: automate param %d = %.6f\n", index, static_cast<double>(opt));
      return 0;
    case audioMasterUpdateDisplay:
      std::fprintf(out_, "  host: update display\n");
      return 1;
    default:
      return 0;  // time, process level: this host has none to give
  }
}

void HostSession::NoteWhyMessagesRepeat() {
  // Said once each, before the first message it explains.
  if (closing_ && !closeNoted_) {
    closeNoted_ = true;
    std::fprintf(out_,
                 "  (closing: the plug-in hands over once more the messages no process call has taken since they "
                 "were handed over outside one)\n");
  } else if (!processing_ && !closing_ && !outsideNoted_) {
    outsideNoted_ = true;
    std::fprintf(out_,
                 "  (between process commands the plug-in is suspended and hands its messages over at once, marked; "
                 "many hosts drop MIDI then, so each comes again inside the next process call)\n");
  }
}

void HostSession::PrintEvents(const VstEvents* events) {
  if (!events) return;
  for (VstInt32 i = 0; i < events->numEvents; ++i) {
    // Events differ in size by type, so the type is checked through the common header before the
    // cast to the MIDI or SysEx struct.
    const VstEvent* event = EventEntries(events)[i];
    if (!event) continue;
    if (event->type == kVstMidiType) {
      const unsigned char* bytes = reinterpret_cast<const unsigned char*>(reinterpret_cast<const VstMidiEvent*>(event)->midiData);
      NoteWhyMessagesRepeat();
      std::fprintf(out_, "  MIDI out: delta %d: %02X %02X %02X%s\n", event->deltaFrames, bytes[0], bytes[1], bytes[2],
                   processing_ ? "" : " (outside a process call)");
      // Processing takes precedence over closing, so each MIDI message lands in exactly one
      // counter; SysEx is printed but not counted.
      ++(processing_ ? midiInside_ : closing_ ? midiAtClose_ : midiOutside_);
    } else if (event->type == kVstSysExType) {
      const VstMidiSysexEvent* sysex = reinterpret_cast<const VstMidiSysexEvent*>(event);
      std::fprintf(out_, "  SysEx out: delta %d: %d bytes\n", event->deltaFrames, sysex->dumpBytes);
    }
  }
}
