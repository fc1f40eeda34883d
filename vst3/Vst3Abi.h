// Our own description of the VST 3 binary interface, as far as this plug-in uses it: the
// interface IDs, each interface's methods in vtable order, the records host and plug-in
// exchange, result codes, flags and type strings. Interfaces are C++ abstract classes with
// one vtable each, as the format defines them; every method uses QMC_VST3_API (stdcall on
// 32-bit Windows, the platform default elsewhere). Records use natural alignment, which is
// what the format's packing gives on every platform we build for; the static_asserts at the
// end pin their sizes and offsets for 32-bit and 64-bit builds, and a test compares them and
// the IIDs with the format's published headers.
//
// Thread tags: [UI] is the host's main (UI) thread, [audio] its processing thread, [any] any.
// The state after the comma says when the call may come.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(_WIN32)
#define QMC_VST3_API __stdcall
#define QMC_VST3_EXPORT  // the module definition file names the exports, undecorated
#else
#define QMC_VST3_API
#define QMC_VST3_EXPORT __attribute__((visibility("default")))
#endif

namespace vst3 {

typedef std::int32_t tresult;
typedef std::uint8_t TBool;
typedef char16_t char16;
typedef char16 String128[128];
typedef const char* FIDString;
typedef char TUID[16];
typedef std::uint32_t ParamID;
typedef double ParamValue;
typedef double SampleRate;
typedef double TQuarterNotes;
typedef std::int32_t UnitID;
typedef std::int32_t MediaType;
typedef std::int32_t BusDirection;
typedef std::int32_t BusType;
typedef std::int32_t IoMode;
typedef std::uint64_t SpeakerArrangement;
typedef std::int16_t CtrlNumber;
typedef std::uint64_t TimerInterval;
typedef int FileDescriptor;

// Result codes: COM's values on Windows, small numbers elsewhere.
#if defined(_WIN32)
constexpr tresult kNoInterface = static_cast<tresult>(0x80004002L);
constexpr tresult kResultOk = 0;
constexpr tresult kResultFalse = 1;
constexpr tresult kInvalidArgument = static_cast<tresult>(0x80070057L);
constexpr tresult kNotImplemented = static_cast<tresult>(0x80004001L);
constexpr tresult kInternalError = static_cast<tresult>(0x80004005L);
constexpr tresult kNotInitialized = static_cast<tresult>(0x8000FFFFL);
constexpr tresult kOutOfMemory = static_cast<tresult>(0x8007000EL);
#else
constexpr tresult kNoInterface = -1;
constexpr tresult kResultOk = 0;
constexpr tresult kResultFalse = 1;
constexpr tresult kInvalidArgument = 2;
constexpr tresult kNotImplemented = 3;
constexpr tresult kInternalError = 4;
constexpr tresult kNotInitialized = 5;
constexpr tresult kOutOfMemory = 6;
#endif
constexpr tresult kResultTrue = kResultOk;

// An interface ID from its four published words. On Windows the format keeps COM's GUID
// byte order (the first word and the halves of the second little-endian), elsewhere all
// sixteen bytes are big-endian.
struct Iid {
  char bytes[16];
};
constexpr char IidByte(std::uint32_t word, int shift) { return static_cast<char>((word >> shift) & 0xFF); }
constexpr Iid MakeIid(std::uint32_t l1, std::uint32_t l2, std::uint32_t l3, std::uint32_t l4) {
#if defined(_WIN32)
  return Iid{{IidByte(l1, 0), IidByte(l1, 8), IidByte(l1, 16), IidByte(l1, 24), IidByte(l2, 16), IidByte(l2, 24),
              IidByte(l2, 0), IidByte(l2, 8), IidByte(l3, 24), IidByte(l3, 16), IidByte(l3, 8), IidByte(l3, 0),
              IidByte(l4, 24), IidByte(l4, 16), IidByte(l4, 8), IidByte(l4, 0)}};
#else
  return Iid{{IidByte(l1, 24), IidByte(l1, 16), IidByte(l1, 8), IidByte(l1, 0), IidByte(l2, 24), IidByte(l2, 16),
              IidByte(l2, 8), IidByte(l2, 0), IidByte(l3, 24), IidByte(l3, 16), IidByte(l3, 8), IidByte(l3, 0),
              IidByte(l4, 24), IidByte(l4, 16), IidByte(l4, 8), IidByte(l4, 0)}};
#endif
}

// True when iid (16 bytes from a host, or null) names the interface known.
inline bool SameIid(const char* iid, const Iid& known) { return iid && std::memcmp(iid, known.bytes, 16) == 0; }

// A C host may pass a null pointer where these declarations take a reference (the ABI passes
// both alike): IsNullRecord(&record). Read through a volatile copy, since a compiler may take a
// reference's address as never null and drop a plain test.
inline bool IsNullRecord(const void* record) {
  const void* volatile address = record;
  return address == nullptr;
}

constexpr Iid kFUnknownIid = MakeIid(0x00000000, 0x00000000, 0xC0000000, 0x00000046);
constexpr Iid kIPluginBaseIid = MakeIid(0x22888DDB, 0x156E45AE, 0x8358B348, 0x08190625);
constexpr Iid kIPluginFactoryIid = MakeIid(0x7A4D811C, 0x52114A1F, 0xAED9D2EE, 0x0B43BF9F);
constexpr Iid kIPluginFactory2Iid = MakeIid(0x0007B650, 0xF24B4C0B, 0xA464EDB9, 0xF00B2ABB);
constexpr Iid kIPluginFactory3Iid = MakeIid(0x4555A2AB, 0xC1234E57, 0x9B122910, 0x36878931);
constexpr Iid kIBStreamIid = MakeIid(0xC3BF6EA2, 0x30994752, 0x9B6BF990, 0x1EE33E9B);
constexpr Iid kIPlugViewIid = MakeIid(0x5BC32507, 0xD06049EA, 0xA6151B52, 0x2B755B29);
constexpr Iid kIPlugFrameIid = MakeIid(0x367FAF01, 0xAFA94693, 0x8D4DA2A0, 0xED0882A3);
constexpr Iid kIEventHandlerIid = MakeIid(0x561E65C9, 0x13A0496F, 0x813A2C35, 0x654D7983);
constexpr Iid kITimerHandlerIid = MakeIid(0x10BDD94F, 0x41424774, 0x821FAD8F, 0xECA72CA9);
constexpr Iid kIRunLoopIid = MakeIid(0x18C35366, 0x97764F1A, 0x9C5B8385, 0x7A871389);
constexpr Iid kIHostApplicationIid = MakeIid(0x58E595CC, 0xDB2D4969, 0x8B6AAF8C, 0x36A664E5);
constexpr Iid kIComponentHandlerIid = MakeIid(0x93A0BEA3, 0x0BD045DB, 0x8E890B0C, 0xC1E46AC6);
constexpr Iid kIEditControllerIid = MakeIid(0xDCD7BBE3, 0x7742448D, 0xA874AACC, 0x979C759E);
constexpr Iid kIMidiMappingIid = MakeIid(0xDF0FF9F7, 0x49B74669, 0xB63AB732, 0x7ADBF5E5);
constexpr Iid kIAudioProcessorIid = MakeIid(0x42043F99, 0xB7DA453C, 0xA569E79D, 0x9AAEC33D);
constexpr Iid kIConnectionPointIid = MakeIid(0x70A4156F, 0x6E6E4026, 0x989148BF, 0xAA60D8D1);
constexpr Iid kIComponentIid = MakeIid(0xE831FF31, 0xF2D54301, 0x928EBBEE, 0x25697802);
constexpr Iid kIEventListIid = MakeIid(0x3A2C4214, 0x346349FE, 0xB2C4F397, 0xB9695A44);
constexpr Iid kIParamValueQueueIid = MakeIid(0x01263A18, 0xED074F6F, 0x98C9D356, 0x4686F9BA);
constexpr Iid kIParameterChangesIid = MakeIid(0xA4779663, 0x0BB64A56, 0xB44384A8, 0x466FEB9D);

// Strings and sizes the format fixes.
constexpr const char* kAudioEffectClass = "Audio Module Class";  // PClassInfo::category
constexpr const char* kSdkVersionText = "VST 3.7.2";
constexpr const char* kPlatformTypeHwnd = "HWND";
constexpr const char* kPlatformTypeX11EmbedWindowId = "X11EmbedWindowID";
constexpr const char* kViewTypeEditor = "editor";

class FUnknown {
 public:
  // [any] obj receives the interface, counted; kNoInterface and a null obj when there is none.
  virtual tresult QMC_VST3_API queryInterface(const TUID iid, void** obj) = 0;
  virtual std::uint32_t QMC_VST3_API addRef() = 0;   // [any]
  virtual std::uint32_t QMC_VST3_API release() = 0;  // [any] the last release destroys the object
};

class IPluginBase : public FUnknown {
 public:
  virtual tresult QMC_VST3_API initialize(FUnknown* context) = 0;  // [UI, after creation] context: the host
  virtual tresult QMC_VST3_API terminate() = 0;                    // [UI, before the last release]
};

struct PFactoryInfo {
  enum { kUrlSize = 256, kEmailSize = 128, kNameSize = 64 };
  enum Flags { kNoFlags = 0, kClassesDiscardable = 1 << 0, kComponentNonDiscardable = 1 << 3, kUnicode = 1 << 4 };
  char vendor[kNameSize];
  char url[kUrlSize];
  char email[kEmailSize];
  std::int32_t flags;
};

struct PClassInfo {
  enum { kManyInstances = 0x7FFFFFFF };
  enum { kCategorySize = 32, kNameSize = 64 };
  TUID cid;
  std::int32_t cardinality;
  char category[kCategorySize];
  char name[kNameSize];
};

struct PClassInfo2 {
  enum { kVendorSize = 64, kVersionSize = 64, kSubCategoriesSize = 128 };
  TUID cid;
  std::int32_t cardinality;
  char category[PClassInfo::kCategorySize];
  char name[PClassInfo::kNameSize];
  std::uint32_t classFlags;
  char subCategories[kSubCategoriesSize];
  char vendor[kVendorSize];
  char version[kVersionSize];
  char sdkVersion[kVersionSize];
};

struct PClassInfoW {
  enum { kVendorSize = 64, kVersionSize = 64, kSubCategoriesSize = 128 };
  TUID cid;
  std::int32_t cardinality;
  char category[PClassInfo::kCategorySize];
  char16 name[PClassInfo::kNameSize];
  std::uint32_t classFlags;
  char subCategories[kSubCategoriesSize];
  char16 vendor[kVendorSize];
  char16 version[kVersionSize];
  char16 sdkVersion[kVersionSize];
};

class IPluginFactory : public FUnknown {
 public:
  virtual tresult QMC_VST3_API getFactoryInfo(PFactoryInfo* info) = 0;             // [any]
  virtual std::int32_t QMC_VST3_API countClasses() = 0;                            // [any]
  virtual tresult QMC_VST3_API getClassInfo(std::int32_t index, PClassInfo* info) = 0;  // [any]
  // [UI] A new instance of class cid, asked for as interface iid, counted once in *obj.
  virtual tresult QMC_VST3_API createInstance(FIDString cid, FIDString iid, void** obj) = 0;
};

class IPluginFactory2 : public IPluginFactory {
 public:
  virtual tresult QMC_VST3_API getClassInfo2(std::int32_t index, PClassInfo2* info) = 0;  // [any]
};

class IPluginFactory3 : public IPluginFactory2 {
 public:
  virtual tresult QMC_VST3_API getClassInfoUnicode(std::int32_t index, PClassInfoW* info) = 0;  // [any]
  virtual tresult QMC_VST3_API setHostContext(FUnknown* context) = 0;                          // [UI]
};

// A byte stream the host owns (a saved state). read and write may move fewer bytes than asked.
class IBStream : public FUnknown {
 public:
  enum SeekMode { kSeekSet = 0, kSeekCur = 1, kSeekEnd = 2 };
  virtual tresult QMC_VST3_API read(void* buffer, std::int32_t bytes, std::int32_t* bytesRead) = 0;         // [UI]
  virtual tresult QMC_VST3_API write(void* buffer, std::int32_t bytes, std::int32_t* bytesWritten) = 0;     // [UI]
  virtual tresult QMC_VST3_API seek(std::int64_t position, std::int32_t mode, std::int64_t* result) = 0;    // [UI]
  virtual tresult QMC_VST3_API tell(std::int64_t* position) = 0;                                            // [UI]
};

// ---- Components and buses.

enum MediaTypes { kAudio = 0, kEvent = 1 };
enum BusDirections { kInput = 0, kOutput = 1 };
enum BusTypes { kMain = 0, kAux = 1 };
enum BusFlags { kDefaultActive = 1 << 0 };
constexpr SpeakerArrangement kSpeakerStereo = 0x3;  // left and right

struct BusInfo {
  MediaType mediaType;
  BusDirection direction;
  std::int32_t channelCount;
  String128 name;
  BusType busType;
  std::uint32_t flags;
};

struct RoutingInfo {
  MediaType mediaType;
  std::int32_t busIndex;
  std::int32_t channel;
};

class IComponent : public IPluginBase {
 public:
  virtual tresult QMC_VST3_API getControllerClassId(TUID classId) = 0;  // [UI] kResultFalse: single component
  virtual tresult QMC_VST3_API setIoMode(IoMode mode) = 0;              // [UI, before setActive]
  virtual std::int32_t QMC_VST3_API getBusCount(MediaType type, BusDirection direction) = 0;  // [UI]
  virtual tresult QMC_VST3_API getBusInfo(MediaType type, BusDirection direction, std::int32_t index,
                                          BusInfo& bus) = 0;  // [UI]
  virtual tresult QMC_VST3_API getRoutingInfo(RoutingInfo& in, RoutingInfo& out) = 0;  // [UI]
  virtual tresult QMC_VST3_API activateBus(MediaType type, BusDirection direction, std::int32_t index,
                                           TBool state) = 0;  // [UI, inactive]
  virtual tresult QMC_VST3_API setActive(TBool state) = 0;     // [UI]
  virtual tresult QMC_VST3_API setState(IBStream* state) = 0;  // [UI] the processor's state
  virtual tresult QMC_VST3_API getState(IBStream* state) = 0;  // [UI]
};

// ---- Processing.

enum ProcessModes { kRealtime = 0, kPrefetch = 1, kOffline = 2 };
enum SymbolicSampleSizes { kSample32 = 0, kSample64 = 1 };

struct ProcessSetup {
  std::int32_t processMode;
  std::int32_t symbolicSampleSize;
  std::int32_t maxSamplesPerBlock;
  SampleRate sampleRate;
};

struct AudioBusBuffers {
  std::int32_t numChannels;
  std::uint64_t silenceFlags;
  union {
    float** channelBuffers32;
    double** channelBuffers64;
  };
};

// One point list of one parameter within a block, in sample order.
class IParamValueQueue : public FUnknown {
 public:
  virtual ParamID QMC_VST3_API getParameterId() = 0;  // [audio]
  virtual std::int32_t QMC_VST3_API getPointCount() = 0;  // [audio]
  virtual tresult QMC_VST3_API getPoint(std::int32_t index, std::int32_t& sampleOffset, ParamValue& value) = 0;  // [audio]
  virtual tresult QMC_VST3_API addPoint(std::int32_t sampleOffset, ParamValue value, std::int32_t& index) = 0;   // [audio]
};

class IParameterChanges : public FUnknown {
 public:
  virtual std::int32_t QMC_VST3_API getParameterCount() = 0;                   // [audio]
  virtual IParamValueQueue* QMC_VST3_API getParameterData(std::int32_t index) = 0;  // [audio] null past the end
  // [audio] The queue of id, made when there is none yet; null when the host has no room.
  virtual IParamValueQueue* QMC_VST3_API addParameterData(const ParamID& id, std::int32_t& index) = 0;
};

struct NoteOnEvent {
  std::int16_t channel;
  std::int16_t pitch;
  float tuning;
  float velocity;  // 0..1
  std::int32_t length;
  std::int32_t noteId;
};

struct NoteOffEvent {
  std::int16_t channel;
  std::int16_t pitch;
  float velocity;
  std::int32_t noteId;
  float tuning;
};

struct DataEvent {
  std::uint32_t size;
  std::uint32_t type;
  const std::uint8_t* bytes;
};

struct PolyPressureEvent {
  std::int16_t channel;
  std::int16_t pitch;
  float pressure;  // 0..1
  std::int32_t noteId;
};

// A MIDI short message on an event output bus (format version 3.6.12 and later).
struct LegacyMidiCcOutEvent {
  std::uint8_t controlNumber;  // 0..127 a CC; or one of the kLegacy* numbers below
  std::int8_t channel;         // 0..15
  std::int8_t value;           // 0..127
  std::int8_t value2;          // pitch bend's high seven bits, poly pressure's value
};
constexpr std::uint8_t kLegacyAfterTouch = 128;     // channel pressure: value
constexpr std::uint8_t kLegacyPitchBend = 129;      // value: low seven bits, value2: high seven bits
constexpr std::uint8_t kLegacyProgramChange = 130;  // value: the program
constexpr std::uint8_t kLegacyPolyPressure = 131;   // value: the key, value2: the pressure
constexpr int kMidiControllerCount = 130;           // the numbers IMidiMapping asks about: CCs, after touch, bend

struct Event {
  enum Flags { kIsLive = 1 << 0 };
  enum Types {
    kNoteOnEvent = 0,
    kNoteOffEvent = 1,
    kDataEvent = 2,
    kPolyPressureEvent = 3,
    kNoteExpressionValueEvent = 4,
    kNoteExpressionTextEvent = 5,
    kChordEvent = 6,
    kScaleEvent = 7,
    kLegacyMidiCcOutEvent = 65535
  };
  std::int32_t busIndex;
  std::int32_t sampleOffset;
  TQuarterNotes ppqPosition;
  std::uint16_t flags;
  std::uint16_t type;
  union {
    NoteOnEvent noteOn;
    NoteOffEvent noteOff;
    DataEvent data;
    PolyPressureEvent polyPressure;
    LegacyMidiCcOutEvent midiCcOut;
    // The members we do not use (note expressions, chords, scales) are no larger than these
    // and no more aligned: the format packs the note expressions' doubles to four bytes.
  };
};

class IEventList : public FUnknown {
 public:
  virtual std::int32_t QMC_VST3_API getEventCount() = 0;                       // [audio]
  virtual tresult QMC_VST3_API getEvent(std::int32_t index, Event& event) = 0;  // [audio]
  virtual tresult QMC_VST3_API addEvent(Event& event) = 0;                      // [audio] kResultFalse when full
};

struct ProcessContext;  // not read: the controller needs no transport

struct ProcessData {
  std::int32_t processMode;
  std::int32_t symbolicSampleSize;
  std::int32_t numSamples;
  std::int32_t numInputs;
  std::int32_t numOutputs;
  AudioBusBuffers* inputs;
  AudioBusBuffers* outputs;
  IParameterChanges* inputParameterChanges;
  IParameterChanges* outputParameterChanges;  // may be null
  IEventList* inputEvents;                    // may be null
  IEventList* outputEvents;                   // may be null
  ProcessContext* processContext;             // may be null
};

class IAudioProcessor : public FUnknown {
 public:
  virtual tresult QMC_VST3_API setBusArrangements(SpeakerArrangement* inputs, std::int32_t inputCount,
                                                  SpeakerArrangement* outputs, std::int32_t outputCount) = 0;  // [UI, inactive]
  virtual tresult QMC_VST3_API getBusArrangement(BusDirection direction, std::int32_t index,
                                                 SpeakerArrangement& arrangement) = 0;  // [UI]
  virtual tresult QMC_VST3_API canProcessSampleSize(std::int32_t symbolicSampleSize) = 0;  // [UI]
  virtual std::uint32_t QMC_VST3_API getLatencySamples() = 0;                              // [UI]
  virtual tresult QMC_VST3_API setupProcessing(ProcessSetup& setup) = 0;  // [UI, inactive]
  virtual tresult QMC_VST3_API setProcessing(TBool state) = 0;            // [audio or UI, active]
  virtual tresult QMC_VST3_API process(ProcessData& data) = 0;            // [audio, active and processing]
  virtual std::uint32_t QMC_VST3_API getTailSamples() = 0;                // [UI]
};

// ---- The edit controller.

struct ParameterInfo {
  enum Flags {
    kNoFlags = 0,
    kCanAutomate = 1 << 0,
    kIsReadOnly = 1 << 1,
    kIsWrapAround = 1 << 2,
    kIsList = 1 << 3,
    kIsHidden = 1 << 4,
    kIsProgramChange = 1 << 15,
    kIsBypass = 1 << 16
  };
  ParamID id;
  String128 title;
  String128 shortTitle;
  String128 units;
  std::int32_t stepCount;  // 0 continuous, 1 a switch, n: n + 1 positions
  ParamValue defaultNormalizedValue;
  UnitID unitId;
  std::int32_t flags;
};
constexpr UnitID kRootUnitId = 0;

enum RestartFlags {
  kReloadComponent = 1 << 0,
  kIoChanged = 1 << 1,
  kParamValuesChanged = 1 << 2,
  kLatencyChanged = 1 << 3,
  kParamTitlesChanged = 1 << 4,
  kMidiCcAssignmentChanged = 1 << 5
};

// The host's side of the edit controller. Every call on the UI thread.
class IComponentHandler : public FUnknown {
 public:
  virtual tresult QMC_VST3_API beginEdit(ParamID id) = 0;                       // [UI]
  virtual tresult QMC_VST3_API performEdit(ParamID id, ParamValue normalized) = 0;  // [UI, between begin and end]
  virtual tresult QMC_VST3_API endEdit(ParamID id) = 0;                         // [UI]
  virtual tresult QMC_VST3_API restartComponent(std::int32_t flags) = 0;        // [UI]
};

class IPlugView;

class IEditController : public IPluginBase {
 public:
  virtual tresult QMC_VST3_API setComponentState(IBStream* state) = 0;  // [UI] the processor's state, to mirror
  virtual tresult QMC_VST3_API setState(IBStream* state) = 0;           // [UI] the controller's own state
  virtual tresult QMC_VST3_API getState(IBStream* state) = 0;           // [UI]
  virtual std::int32_t QMC_VST3_API getParameterCount() = 0;            // [UI]
  virtual tresult QMC_VST3_API getParameterInfo(std::int32_t index, ParameterInfo& info) = 0;  // [UI]
  virtual tresult QMC_VST3_API getParamStringByValue(ParamID id, ParamValue normalized, String128 text) = 0;  // [UI]
  virtual tresult QMC_VST3_API getParamValueByString(ParamID id, char16* text, ParamValue& normalized) = 0;  // [UI]
  virtual ParamValue QMC_VST3_API normalizedParamToPlain(ParamID id, ParamValue normalized) = 0;  // [UI]
  virtual ParamValue QMC_VST3_API plainParamToNormalized(ParamID id, ParamValue plain) = 0;       // [UI]
  virtual ParamValue QMC_VST3_API getParamNormalized(ParamID id) = 0;                             // [UI]
  virtual tresult QMC_VST3_API setParamNormalized(ParamID id, ParamValue value) = 0;              // [UI]
  virtual tresult QMC_VST3_API setComponentHandler(IComponentHandler* handler) = 0;                // [UI]
  virtual IPlugView* QMC_VST3_API createView(FIDString name) = 0;  // [UI] counted once; null: no such view
};

// Incoming MIDI controllers become parameter changes through this map, host side.
class IMidiMapping : public FUnknown {
 public:
  // [UI or audio] The parameter that controller number on that channel of that event bus moves.
  virtual tresult QMC_VST3_API getMidiControllerAssignment(std::int32_t busIndex, std::int16_t channel,
                                                           CtrlNumber controller, ParamID& id) = 0;
};

// ---- Messages between split components (not used by a single component, declared for hosts
// that ask for it).

class IMessage;

class IConnectionPoint : public FUnknown {
 public:
  virtual tresult QMC_VST3_API connect(IConnectionPoint* other) = 0;     // [UI]
  virtual tresult QMC_VST3_API disconnect(IConnectionPoint* other) = 0;  // [UI]
  virtual tresult QMC_VST3_API notify(IMessage* message) = 0;            // [UI]
};

class IHostApplication : public FUnknown {
 public:
  virtual tresult QMC_VST3_API getName(String128 name) = 0;                       // [UI]
  virtual tresult QMC_VST3_API createInstance(TUID cid, TUID iid, void** obj) = 0;  // [UI]
};

// ---- The editor.

struct ViewRect {
  std::int32_t left;
  std::int32_t top;
  std::int32_t right;
  std::int32_t bottom;
};

class IPlugFrame;

class IPlugView : public FUnknown {
 public:
  virtual tresult QMC_VST3_API isPlatformTypeSupported(FIDString type) = 0;  // [UI]
  virtual tresult QMC_VST3_API attached(void* parent, FIDString type) = 0;   // [UI, after setFrame]
  virtual tresult QMC_VST3_API removed() = 0;                                // [UI, attached]
  virtual tresult QMC_VST3_API onWheel(float distance) = 0;                  // [UI]
  virtual tresult QMC_VST3_API onKeyDown(char16 key, std::int16_t keyCode, std::int16_t modifiers) = 0;  // [UI]
  virtual tresult QMC_VST3_API onKeyUp(char16 key, std::int16_t keyCode, std::int16_t modifiers) = 0;    // [UI]
  virtual tresult QMC_VST3_API getSize(ViewRect* size) = 0;         // [UI]
  virtual tresult QMC_VST3_API onSize(ViewRect* newSize) = 0;       // [UI] the host's window has this size now
  virtual tresult QMC_VST3_API onFocus(TBool state) = 0;            // [UI]
  virtual tresult QMC_VST3_API setFrame(IPlugFrame* frame) = 0;     // [UI] not counted; null before release
  virtual tresult QMC_VST3_API canResize() = 0;                     // [UI]
  virtual tresult QMC_VST3_API checkSizeConstraint(ViewRect* rect) = 0;  // [UI] adjusts rect to a size the view takes
};

class IPlugFrame : public FUnknown {
 public:
  // [UI] The view asks for a new size; the host calls onSize with it before returning kResultTrue.
  virtual tresult QMC_VST3_API resizeView(IPlugView* view, ViewRect* newSize) = 0;
};

// On Linux the host's frame also offers its run loop: timers and file descriptors served on
// the UI thread.
class IEventHandler : public FUnknown {
 public:
  virtual void QMC_VST3_API onFDIsSet(FileDescriptor fd) = 0;  // [UI]
};

class ITimerHandler : public FUnknown {
 public:
  virtual void QMC_VST3_API onTimer() = 0;  // [UI]
};

class IRunLoop : public FUnknown {
 public:
  virtual tresult QMC_VST3_API registerEventHandler(IEventHandler* handler, FileDescriptor fd) = 0;  // [UI]
  virtual tresult QMC_VST3_API unregisterEventHandler(IEventHandler* handler) = 0;                   // [UI]
  virtual tresult QMC_VST3_API registerTimer(ITimerHandler* handler, TimerInterval milliseconds) = 0;  // [UI]
  virtual tresult QMC_VST3_API unregisterTimer(ITimerHandler* handler) = 0;                           // [UI]
};

// ---- Layouts, for both widths.

constexpr std::size_t kPtr = sizeof(void*);
static_assert(kPtr == 4 || kPtr == 8, "32-bit or 64-bit builds only");
static_assert(sizeof(char16) == 2, "UTF-16 code units");
static_assert(sizeof(PFactoryInfo) == 452, "PFactoryInfo layout");
static_assert(sizeof(PClassInfo) == 116, "PClassInfo layout");
static_assert(offsetof(PClassInfo2, classFlags) == 116 && sizeof(PClassInfo2) == 440, "PClassInfo2 layout");
static_assert(offsetof(PClassInfoW, classFlags) == 180 && sizeof(PClassInfoW) == 696, "PClassInfoW layout");
static_assert(sizeof(BusInfo) == 12 + 256 + 8, "BusInfo layout");
static_assert(offsetof(ParameterInfo, stepCount) == 4 + 3 * 256, "ParameterInfo layout");
static_assert(offsetof(ParameterInfo, defaultNormalizedValue) == 776 && sizeof(ParameterInfo) == 792, "ParameterInfo layout");
static_assert(offsetof(ProcessSetup, sampleRate) == 16 && sizeof(ProcessSetup) == 24, "ProcessSetup layout");
static_assert(offsetof(AudioBusBuffers, silenceFlags) == 8 && offsetof(AudioBusBuffers, channelBuffers32) == 16,
              "AudioBusBuffers layout");
static_assert(sizeof(AudioBusBuffers) == 24, "AudioBusBuffers layout");
static_assert(offsetof(ProcessData, inputs) == 20 + (kPtr == 8 ? 4 : 0), "ProcessData layout");
static_assert(sizeof(ProcessData) == 20 + (kPtr == 8 ? 4 : 0) + 7 * kPtr, "ProcessData layout");
static_assert(sizeof(NoteOnEvent) == 20 && sizeof(NoteOffEvent) == 16 && sizeof(PolyPressureEvent) == 12,
              "note event layouts");
static_assert(sizeof(LegacyMidiCcOutEvent) == 4, "LegacyMIDICCOutEvent layout");
static_assert(offsetof(Event, ppqPosition) == 8 && offsetof(Event, flags) == 16 && offsetof(Event, type) == 18,
              "Event layout");
static_assert(offsetof(Event, noteOn) == (kPtr == 8 ? 24 : 20) && sizeof(Event) == (kPtr == 8 ? 48 : 40), "Event layout");
static_assert(sizeof(ViewRect) == 16, "ViewRect layout");
static_assert(sizeof(Iid) == sizeof(TUID), "an IID is a TUID");

}  // namespace vst3
