// Our own description of the VST 2.4 binary interface: the records a host and a plug-in
// exchange, the opcodes of both directions, flag words and capability texts.
// Layouts follow the published 2.4 records with natural alignment; the static_asserts at
// the end pin sizes and offsets for 32-bit and 64-bit builds.
#pragma once

#include <cstddef>
#include <cstdint>

#if defined(_WIN32)
#define VSTCALLBACK __cdecl
#define QMC_VST_EXPORT __declspec(dllexport)
#else
#define VSTCALLBACK
#define QMC_VST_EXPORT __attribute__((visibility("default")))
#endif

extern "C" {

typedef std::int32_t VstInt32;
typedef std::intptr_t VstIntPtr;

struct AEffect;

typedef VstIntPtr(VSTCALLBACK* audioMasterCallback)(AEffect* effect, VstInt32 opcode, VstInt32 index,
                                                    VstIntPtr value, void* ptr, float opt);
typedef VstIntPtr(VSTCALLBACK* AEffectDispatcherProc)(AEffect* effect, VstInt32 opcode, VstInt32 index,
                                                      VstIntPtr value, void* ptr, float opt);
typedef void(VSTCALLBACK* AEffectProcessProc)(AEffect* effect, float** inputs, float** outputs,
                                              VstInt32 sampleFrames);
typedef void(VSTCALLBACK* AEffectProcessDoubleProc)(AEffect* effect, double** inputs, double** outputs,
                                                    VstInt32 sampleFrames);
typedef void(VSTCALLBACK* AEffectSetParameterProc)(AEffect* effect, VstInt32 index, float parameter);
typedef float(VSTCALLBACK* AEffectGetParameterProc)(AEffect* effect, VstInt32 index);

// The effect record a plug-in hands to its host.
struct AEffect {
  VstInt32 magic;  // kEffectMagic
  AEffectDispatcherProc dispatcher;
  AEffectProcessProc process;  // accumulating
  AEffectSetParameterProc setParameter;
  AEffectGetParameterProc getParameter;
  VstInt32 numPrograms;
  VstInt32 numParams;
  VstInt32 numInputs;
  VstInt32 numOutputs;
  VstInt32 flags;
  VstIntPtr resvd1;
  VstIntPtr resvd2;
  VstInt32 initialDelay;
  VstInt32 realQualities;
  VstInt32 offQualities;
  float ioRatio;
  void* object;  // the plug-in
  void* user;    // the host's own
  VstInt32 uniqueID;
  VstInt32 version;
  AEffectProcessProc processReplacing;
  AEffectProcessDoubleProc processDoubleReplacing;
  char future[56];
};

struct ERect {
  std::int16_t top;
  std::int16_t left;
  std::int16_t bottom;
  std::int16_t right;
};

struct VstEvent {
  VstInt32 type;
  VstInt32 byteSize;
  VstInt32 deltaFrames;
  VstInt32 flags;
  char data[16];
};

// A list of events; hosts and plug-ins allocate it with as many trailing pointers as needed.
struct VstEvents {
  VstInt32 numEvents;
  VstIntPtr reserved;
  VstEvent* events[2];  // numEvents entries in truth: read them through EventEntries
};

// A list holds numEvents entries whatever size the declaration gives its array; indexing the
// two-entry array past its end is undefined, so readers go through the decayed pointer.
inline VstEvent* const* EventEntries(const VstEvents* list) { return list->events; }

struct VstMidiEvent {
  VstInt32 type;  // kVstMidiType
  VstInt32 byteSize;
  VstInt32 deltaFrames;
  VstInt32 flags;
  VstInt32 noteLength;
  VstInt32 noteOffset;
  char midiData[4];
  char detune;
  char noteOffVelocity;
  char reserved1;
  char reserved2;
};

struct VstMidiSysexEvent {
  VstInt32 type;  // kVstSysExType
  VstInt32 byteSize;
  VstInt32 deltaFrames;
  VstInt32 flags;
  VstInt32 dumpBytes;
  VstIntPtr resvd1;
  char* sysexDump;
  VstIntPtr resvd2;
};

struct VstTimeInfo {
  double samplePos;
  double sampleRate;
  double nanoSeconds;
  double ppqPos;
  double tempo;
  double barStartPos;
  double cycleStartPos;
  double cycleEndPos;
  VstInt32 timeSigNumerator;
  VstInt32 timeSigDenominator;
  VstInt32 smpteOffset;
  VstInt32 smpteFrameRate;
  VstInt32 samplesToNextClock;
  VstInt32 flags;
};

enum : VstInt32 {
  kVstMaxParamStrLen = 8,
  kVstMaxProgNameLen = 24,
  kVstMaxEffectNameLen = 32,
  kVstMaxLabelLen = 64,
  kVstMaxShortLabelLen = 8,
  kVstMaxVendorStrLen = 64,
  kVstMaxProductStrLen = 64,
  kVstMaxNameLen = 64,
  kVstMaxCategLabelLen = 24,
};

// How a host should show one parameter (effGetParameterProperties). Float steps are on the
// normalised 0..1 scale.
struct VstParameterProperties {
  float stepFloat;
  float smallStepFloat;
  float largeStepFloat;
  char label[kVstMaxLabelLen];
  VstInt32 flags;  // kVstParameter* flags
  VstInt32 minInteger;
  VstInt32 maxInteger;
  VstInt32 stepInteger;
  VstInt32 largeStepInteger;
  char shortLabel[kVstMaxShortLabelLen];
  std::int16_t displayIndex;
  std::int16_t category;
  std::int16_t numParametersInCategory;
  std::int16_t reserved;
  char categoryLabel[kVstMaxCategLabelLen];
  char future[16];
};

struct VstPinProperties {
  char label[kVstMaxLabelLen];
  VstInt32 flags;
  VstInt32 arrangementType;
  char shortLabel[kVstMaxShortLabelLen];
  char future[48];
};

struct VstSpeakerProperties {
  float azimuth;
  float elevation;
  float radius;
  float reserved;
  char name[kVstMaxNameLen];
  VstInt32 type;
  char future[28];
};

struct VstSpeakerArrangement {
  VstInt32 type;
  VstInt32 numChannels;
  VstSpeakerProperties speakers[8];
};

struct MidiKeyName {
  VstInt32 thisProgramIndex;
  VstInt32 thisKeyNumber;
  char keyName[kVstMaxNameLen];
  VstInt32 reserved;
  VstInt32 flags;
};

}  // extern "C"

constexpr VstInt32 kEffectMagic = 0x56737450;  // 'VstP'
constexpr VstIntPtr kEffectIdentity = 0x4E764566;  // 'NvEf', the answer to effIdentify

// Dispatcher opcodes (host to plug-in).
enum : VstInt32 {
  effOpen = 0,
  effClose = 1,
  effSetProgram = 2,
  effGetProgram = 3,
  effSetProgramName = 4,
  effGetProgramName = 5,
  effGetParamLabel = 6,
  effGetParamDisplay = 7,
  effGetParamName = 8,
  effSetSampleRate = 10,
  effSetBlockSize = 11,
  effMainsChanged = 12,
  effEditGetRect = 13,
  effEditOpen = 14,
  effEditClose = 15,
  effEditIdle = 19,
  effIdentify = 22,
  effGetChunk = 23,
  effSetChunk = 24,
  effProcessEvents = 25,
  effCanBeAutomated = 26,
  effString2Parameter = 27,
  effGetProgramNameIndexed = 29,
  effGetInputProperties = 33,
  effGetOutputProperties = 34,
  effGetPlugCategory = 35,
  effProcessVarIo = 41,
  effSetSpeakerArrangement = 42,
  effSetBypass = 44,
  effGetEffectName = 45,
  effGetVendorString = 47,
  effGetProductString = 48,
  effGetVendorVersion = 49,
  effVendorSpecific = 50,
  effCanDo = 51,
  effGetTailSize = 52,
  effIdle = 53,
  effGetParameterProperties = 56,
  effGetVstVersion = 58,
  effEditKeyDown = 59,
  effEditKeyUp = 60,
  effGetMidiKeyName = 66,
  effBeginSetProgram = 67,
  effEndSetProgram = 68,
  effGetSpeakerArrangement = 69,
  effShellGetNextPlugin = 70,
  effStartProcess = 71,
  effStopProcess = 72,
};

// Host callback opcodes (plug-in to host).
enum : VstInt32 {
  audioMasterAutomate = 0,
  audioMasterVersion = 1,
  audioMasterWantMidi = 6,
  audioMasterGetTime = 7,
  audioMasterProcessEvents = 8,
  audioMasterSizeWindow = 15,
  audioMasterGetCurrentProcessLevel = 23,
  audioMasterGetProductString = 33,
  audioMasterGetVendorVersion = 34,
  audioMasterCanDo = 37,
  audioMasterUpdateDisplay = 42,
  audioMasterBeginEdit = 43,
  audioMasterEndEdit = 44,
};

// AEffect flags.
enum : VstInt32 {
  effFlagsHasEditor = 1,
  effFlagsCanMono = 8,
  effFlagsCanReplacing = 16,
  effFlagsProgramChunks = 32,
  effFlagsIsSynth = 256,
  effFlagsCanDoubleReplacing = 4096,
};

enum : VstInt32 { kVstMidiType = 1, kVstSysExType = 6 };
constexpr VstInt32 kVstVersion = 2400;
constexpr VstInt32 kPlugCategEffect = 1;
constexpr VstInt32 kVstProcessLevelOffline = 4;

// VstTimeInfo flags.
enum : VstInt32 {
  kVstTransportChanged = 1,
  kVstTransportPlaying = 1 << 1,
  kVstTransportCycleActive = 1 << 2,
  kVstTransportRecording = 1 << 3,
  kVstNanosValid = 1 << 8,
  kVstPpqPosValid = 1 << 9,
  kVstTempoValid = 1 << 10,
  kVstBarsValid = 1 << 11,
  kVstCyclePosValid = 1 << 12,
  kVstTimeSigValid = 1 << 13,
  kVstSmpteValid = 1 << 14,
  kVstClockValid = 1 << 15,
};

// VstParameterProperties flags. A host that sees kVstParameterUsesIntegerMinMax may pass values
// in minInteger..maxInteger to setParameter instead of 0..1.
enum : VstInt32 {
  kVstParameterIsSwitch = 1,
  kVstParameterUsesIntegerMinMax = 1 << 1,
  kVstParameterUsesFloatStep = 1 << 2,
  kVstParameterUsesIntStep = 1 << 3,
  kVstParameterSupportsDisplayIndex = 1 << 4,
  kVstParameterSupportsDisplayCategory = 1 << 5,
  kVstParameterCanRamp = 1 << 6,
};

enum : VstInt32 { kVstPinIsActive = 1, kVstPinIsStereo = 2, kVstPinUseSpeaker = 4 };

enum : VstInt32 {
  kSpeakerArrUserDefined = -2,
  kSpeakerArrEmpty = -1,
  kSpeakerArrMono = 0,
  kSpeakerArrStereo = 1,
};

// Capability texts answered by effCanDo.
namespace VstCanDo {
constexpr const char* kReceiveTimeInfo = "receiveVstTimeInfo";
constexpr const char* kSendEvents = "sendVstEvents";
constexpr const char* kSendMidiEvent = "sendVstMidiEvent";
constexpr const char* kReceiveEvents = "receiveVstEvents";
constexpr const char* kReceiveMidiEvent = "receiveVstMidiEvent";
constexpr const char* kHostExtensions = "hasCockosExtensions";
constexpr const char* kHostViewAsConfig = "hasCockosViewAsConfig";
// Asked of the host (audioMasterCanDo): a host that answers 1 takes MIDI only inside a process
// call (a binding of another plug-in format that drives this one), so nothing is handed to it
// outside one. No VST2 host answers it.
constexpr const char* kCanDoMidiOnlyInProcess = "quenMarzelMidiOnlyInProcess";
}  // namespace VstCanDo

// Host extensions reached through effVendorSpecific (index = sub-code, value = parameter index,
// ptr = text buffer, opt = normalised value) and the answers that say "handled".
enum : VstInt32 {
  kVendorFormatParamValue = 7,  // writes the display text of opt into ptr
  kVendorParamIsStepped = 8,    // asks whether the parameter takes discrete values only
};
constexpr VstIntPtr kVendorSpecificHandled = 0xBEEF;
// The answer to effCanDo for the host-extension texts above.
constexpr VstIntPtr kHostExtensionsSupported = static_cast<VstIntPtr>(0xBEEF0000);

// The same list with room for N events, for a plug-in that hands several at once; laid out
// as VstEvents with a longer pointer array.
template <int N>
struct VstEventList {
  VstInt32 numEvents;
  VstIntPtr reserved;
  VstEvent* events[N];
};

// ---- Layout checks: these records cross the host boundary byte for byte.
constexpr std::size_t kPtr = sizeof(void*);
static_assert(kPtr == 4 || kPtr == 8, "32-bit or 64-bit builds only");
static_assert(offsetof(AEffect, dispatcher) == kPtr, "AEffect layout");
static_assert(offsetof(AEffect, numPrograms) == 5 * kPtr, "AEffect layout");
static_assert(offsetof(AEffect, flags) == 5 * kPtr + 16, "AEffect layout");
static_assert(offsetof(AEffect, resvd1) == (kPtr == 8 ? 64 : 40), "AEffect layout");
static_assert(offsetof(AEffect, initialDelay) == (kPtr == 8 ? 80 : 48), "AEffect layout");
static_assert(offsetof(AEffect, ioRatio) == (kPtr == 8 ? 92 : 60), "AEffect layout");
static_assert(offsetof(AEffect, object) == (kPtr == 8 ? 96 : 64), "AEffect layout");
static_assert(offsetof(AEffect, uniqueID) == (kPtr == 8 ? 112 : 72), "AEffect layout");
static_assert(offsetof(AEffect, processReplacing) == (kPtr == 8 ? 120 : 80), "AEffect layout");
static_assert(offsetof(AEffect, future) == (kPtr == 8 ? 136 : 88), "AEffect layout");
static_assert(sizeof(AEffect) == (kPtr == 8 ? 192 : 144), "AEffect size");
static_assert(sizeof(ERect) == 8, "ERect size");
static_assert(sizeof(VstEvent) == 32, "VstEvent size");
static_assert(offsetof(VstEvents, reserved) == kPtr, "VstEvents layout");
static_assert(offsetof(VstEvents, events) == 2 * kPtr, "VstEvents layout");
static_assert(sizeof(VstEvents) == 4 * kPtr, "VstEvents size");
static_assert(offsetof(VstEventList<8>, events) == offsetof(VstEvents, events), "VstEventList layout");
static_assert(sizeof(VstMidiEvent) == 32, "VstMidiEvent size");
static_assert(offsetof(VstMidiEvent, midiData) == 24, "VstMidiEvent layout");
static_assert(offsetof(VstMidiEvent, reserved2) == 31, "VstMidiEvent layout");
static_assert(offsetof(VstMidiSysexEvent, dumpBytes) == 16, "VstMidiSysexEvent layout");
static_assert(offsetof(VstMidiSysexEvent, sysexDump) == (kPtr == 8 ? 32 : 24), "VstMidiSysexEvent layout");
static_assert(sizeof(VstMidiSysexEvent) == (kPtr == 8 ? 48 : 32), "VstMidiSysexEvent size");
static_assert(offsetof(VstTimeInfo, timeSigNumerator) == 64, "VstTimeInfo layout");
static_assert(offsetof(VstTimeInfo, flags) == 84, "VstTimeInfo layout");
static_assert(sizeof(VstTimeInfo) == 88, "VstTimeInfo size");
static_assert(offsetof(VstPinProperties, flags) == 64, "VstPinProperties layout");
static_assert(offsetof(VstPinProperties, shortLabel) == 72, "VstPinProperties layout");
static_assert(sizeof(VstPinProperties) == 128, "VstPinProperties size");
static_assert(offsetof(VstParameterProperties, label) == 12, "VstParameterProperties layout");
static_assert(offsetof(VstParameterProperties, flags) == 76, "VstParameterProperties layout");
static_assert(offsetof(VstParameterProperties, shortLabel) == 96, "VstParameterProperties layout");
static_assert(offsetof(VstParameterProperties, displayIndex) == 104, "VstParameterProperties layout");
static_assert(offsetof(VstParameterProperties, categoryLabel) == 112, "VstParameterProperties layout");
static_assert(sizeof(VstParameterProperties) == 152, "VstParameterProperties size");
static_assert(sizeof(VstSpeakerProperties) == 112, "VstSpeakerProperties size");
static_assert(offsetof(VstSpeakerArrangement, speakers) == 8, "VstSpeakerArrangement layout");
static_assert(sizeof(VstSpeakerArrangement) == 904, "VstSpeakerArrangement size");
static_assert(offsetof(MidiKeyName, keyName) == 8, "MidiKeyName layout");
static_assert(sizeof(MidiKeyName) == 80, "MidiKeyName size");
