// Guards our own VST3 header against the format's published headers (Debian's copy, compiled
// here only, in this test): every interface ID we use, and the size and field offsets of every
// record we exchange with hosts.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "pluginterfaces/base/ibstream.h"
#include "pluginterfaces/base/ipluginbase.h"
#include "pluginterfaces/gui/iplugview.h"
#include "pluginterfaces/vst/ivstaudioprocessor.h"
#include "pluginterfaces/vst/ivstcomponent.h"
#include "pluginterfaces/vst/ivsteditcontroller.h"
#include "pluginterfaces/vst/ivstevents.h"
#include "pluginterfaces/vst/ivsthostapplication.h"
#include "pluginterfaces/vst/ivstmessage.h"
#include "pluginterfaces/vst/ivstmidicontrollers.h"
#include "pluginterfaces/vst/ivstparameterchanges.h"
#include "vst3/Vst3Abi.h"

namespace {
namespace sdk = Steinberg;
namespace sdkvst = Steinberg::Vst;

// Each row pairs one of our ID constants with the SDK's. Host and plug-in recognise an interface
// by these bytes alone, so one wrong byte would make queryInterface refuse a face the object has,
// and the compiler could not tell.
TEST(Vst3Layout, EveryInterfaceIdIsTheFormatsOwn) {
  const struct {
    const char* name;
    const vst3::Iid& ours;
    // An array member cannot be initialized from another array, so the row holds a reference,
    // which also keeps the full 16-byte type.
    const sdk::TUID& theirs;
  } ids[] = {
      {"FUnknown", vst3::kFUnknownIid, sdk::FUnknown_iid},
      {"IPluginBase", vst3::kIPluginBaseIid, sdk::IPluginBase_iid},
      {"IPluginFactory", vst3::kIPluginFactoryIid, sdk::IPluginFactory_iid},
      {"IPluginFactory2", vst3::kIPluginFactory2Iid, sdk::IPluginFactory2_iid},
      {"IPluginFactory3", vst3::kIPluginFactory3Iid, sdk::IPluginFactory3_iid},
      {"IBStream", vst3::kIBStreamIid, sdk::IBStream_iid},
      {"IPlugView", vst3::kIPlugViewIid, sdk::IPlugView_iid},
      {"IPlugFrame", vst3::kIPlugFrameIid, sdk::IPlugFrame_iid},
#if !defined(_WIN32)
      {"IEventHandler", vst3::kIEventHandlerIid, sdk::Linux::IEventHandler_iid},
      {"ITimerHandler", vst3::kITimerHandlerIid, sdk::Linux::ITimerHandler_iid},
      {"IRunLoop", vst3::kIRunLoopIid, sdk::Linux::IRunLoop_iid},
#endif
      {"IHostApplication", vst3::kIHostApplicationIid, sdkvst::IHostApplication_iid},
      {"IComponentHandler", vst3::kIComponentHandlerIid, sdkvst::IComponentHandler_iid},
      {"IEditController", vst3::kIEditControllerIid, sdkvst::IEditController_iid},
      {"IMidiMapping", vst3::kIMidiMappingIid, sdkvst::IMidiMapping_iid},
      {"IAudioProcessor", vst3::kIAudioProcessorIid, sdkvst::IAudioProcessor_iid},
      {"IConnectionPoint", vst3::kIConnectionPointIid, sdkvst::IConnectionPoint_iid},
      {"IComponent", vst3::kIComponentIid, sdkvst::IComponent_iid},
      {"IEventList", vst3::kIEventListIid, sdkvst::IEventList_iid},
      {"IParamValueQueue", vst3::kIParamValueQueueIid, sdkvst::IParamValueQueue_iid},
      {"IParameterChanges", vst3::kIParameterChangesIid, sdkvst::IParameterChanges_iid},
  };
  // The SDK stores the first eight bytes of an ID in COM's GUID order on Windows and in plain
  // reading order elsewhere, so a match on one platform says nothing about the other. EXPECT lets
  // the loop go on, and one run names each ID that differs.
  for (const auto& id : ids) EXPECT_EQ(std::memcmp(id.ours.bytes, id.theirs, 16), 0) << id.name;
}

TEST(Vst3Layout, ResultCodesAndConstantsAreTheFormatsOwn) {
  // The SDK's error codes depend on the platform: kNoInterface is COM's 0x80004002 on Windows and
  // -1 on Linux. These lines therefore have to hold in the build for each target.
  EXPECT_EQ(vst3::kNoInterface, sdk::kNoInterface);
  EXPECT_EQ(vst3::kResultOk, sdk::kResultOk);
  EXPECT_EQ(vst3::kResultFalse, sdk::kResultFalse);
  EXPECT_EQ(vst3::kInvalidArgument, sdk::kInvalidArgument);
  EXPECT_EQ(vst3::kNotImplemented, sdk::kNotImplemented);
  EXPECT_EQ(vst3::kInternalError, sdk::kInternalError);
  EXPECT_EQ(vst3::kNotInitialized, sdk::kNotInitialized);
  EXPECT_EQ(vst3::kOutOfMemory, sdk::kOutOfMemory);
  EXPECT_EQ(vst3::kSpeakerStereo, sdkvst::SpeakerArr::kStereo);
  // Unary plus turns both enumerators into plain integers, so the values are compared and not two
  // unrelated enum types.
  EXPECT_EQ(+vst3::Event::kLegacyMidiCcOutEvent, +sdkvst::Event::kLegacyMIDICCOutEvent);
  // These four codes travel in the same controlNumber field as the ordinary controllers 0 to 127
  // and lie above them, from 128 on. CcsOf in the fixture relies on that when it keeps only
  // numbers below 128.
  EXPECT_EQ(vst3::kLegacyPitchBend, sdkvst::kPitchBend);
  EXPECT_EQ(vst3::kLegacyAfterTouch, sdkvst::kAfterTouch);
  EXPECT_EQ(vst3::kLegacyProgramChange, sdkvst::kCtrlProgramChange);
  EXPECT_EQ(vst3::kLegacyPolyPressure, sdkvst::kCtrlPolyPressure);
  EXPECT_EQ(+vst3::ParameterInfo::kIsHidden, +sdkvst::ParameterInfo::kIsHidden);
  EXPECT_EQ(+vst3::ParameterInfo::kIsList, +sdkvst::ParameterInfo::kIsList);
  EXPECT_EQ(+vst3::kParamValuesChanged, +sdkvst::kParamValuesChanged);
  // The names are compared as text, since the two headers hold separate string literals whose
  // addresses may differ.
  EXPECT_STREQ(vst3::kAudioEffectClass, kVstAudioEffectClass);
  EXPECT_STREQ(vst3::kPlatformTypeX11EmbedWindowId, sdk::kPlatformTypeX11EmbedWindowID);
  EXPECT_STREQ(vst3::kPlatformTypeHwnd, sdk::kPlatformTypeHWND);
}

#define QMC_SAME_SIZE(ours, theirs) EXPECT_EQ(sizeof(ours), sizeof(theirs)) << #ours
// The stringized arguments name the field in a failure, for example "vst3::Event.flags". The two
// field names are separate arguments, so a field of ours could be spelled differently from the
// SDK's.
#define QMC_SAME_OFFSET(ours, theirs, ourField, theirField) \
  EXPECT_EQ(offsetof(ours, ourField), offsetof(theirs, theirField)) << #ours "." #ourField

// Size and offsets are checked together because neither is enough alone. Swapping two neighbouring
// 32-bit fields leaves sizeof as it was but moves each by 4 bytes, while a field added at the end
// moves no offset but can change the size.
TEST(Vst3Layout, EveryRecordHasTheFormatsSizeAndOffsets) {
  QMC_SAME_SIZE(vst3::PFactoryInfo, sdk::PFactoryInfo);
  QMC_SAME_OFFSET(vst3::PFactoryInfo, sdk::PFactoryInfo, flags, flags);
  QMC_SAME_SIZE(vst3::PClassInfo, sdk::PClassInfo);
  QMC_SAME_OFFSET(vst3::PClassInfo, sdk::PClassInfo, name, name);
  QMC_SAME_SIZE(vst3::PClassInfo2, sdk::PClassInfo2);
  QMC_SAME_OFFSET(vst3::PClassInfo2, sdk::PClassInfo2, classFlags, classFlags);
  QMC_SAME_OFFSET(vst3::PClassInfo2, sdk::PClassInfo2, sdkVersion, sdkVersion);
  QMC_SAME_SIZE(vst3::PClassInfoW, sdk::PClassInfoW);
  // In this wide variant the name is UTF-16 and takes twice the bytes, while subCategories stays
  // 8-bit text. A wrong character width in a field before it shows up in this offset.
  QMC_SAME_OFFSET(vst3::PClassInfoW, sdk::PClassInfoW, subCategories, subCategories);
  QMC_SAME_OFFSET(vst3::PClassInfoW, sdk::PClassInfoW, sdkVersion, sdkVersion);
  QMC_SAME_SIZE(vst3::BusInfo, sdkvst::BusInfo);
  QMC_SAME_OFFSET(vst3::BusInfo, sdkvst::BusInfo, busType, busType);
  QMC_SAME_SIZE(vst3::ParameterInfo, sdkvst::ParameterInfo);
  // In the SDK's record a 32-bit ID and three strings of 128 UTF-16 units come first, so stepCount
  // starts at 4 + 3 * 256 = 772. The double after it starts at 776 and needs no padding.
  QMC_SAME_OFFSET(vst3::ParameterInfo, sdkvst::ParameterInfo, stepCount, stepCount);
  QMC_SAME_OFFSET(vst3::ParameterInfo, sdkvst::ParameterInfo, defaultNormalizedValue, defaultNormalizedValue);
  QMC_SAME_OFFSET(vst3::ParameterInfo, sdkvst::ParameterInfo, flags, flags);
  QMC_SAME_SIZE(vst3::ProcessSetup, sdkvst::ProcessSetup);
  // Packing shows here: three 32-bit fields come before this double, which starts at 12 when
  // packed to four bytes and at 16 when aligned to eight.
  QMC_SAME_OFFSET(vst3::ProcessSetup, sdkvst::ProcessSetup, sampleRate, sampleRate);
  QMC_SAME_SIZE(vst3::AudioBusBuffers, sdkvst::AudioBusBuffers);
  QMC_SAME_OFFSET(vst3::AudioBusBuffers, sdkvst::AudioBusBuffers, silenceFlags, silenceFlags);
  QMC_SAME_OFFSET(vst3::AudioBusBuffers, sdkvst::AudioBusBuffers, channelBuffers32, channelBuffers32);
  QMC_SAME_SIZE(vst3::ProcessData, sdkvst::ProcessData);
  QMC_SAME_OFFSET(vst3::ProcessData, sdkvst::ProcessData, inputs, inputs);
  QMC_SAME_OFFSET(vst3::ProcessData, sdkvst::ProcessData, outputEvents, outputEvents);
  QMC_SAME_OFFSET(vst3::ProcessData, sdkvst::ProcessData, processContext, processContext);
  QMC_SAME_SIZE(vst3::NoteOnEvent, sdkvst::NoteOnEvent);
  QMC_SAME_OFFSET(vst3::NoteOnEvent, sdkvst::NoteOnEvent, velocity, velocity);
  QMC_SAME_SIZE(vst3::NoteOffEvent, sdkvst::NoteOffEvent);
  QMC_SAME_OFFSET(vst3::NoteOffEvent, sdkvst::NoteOffEvent, tuning, tuning);
  QMC_SAME_SIZE(vst3::PolyPressureEvent, sdkvst::PolyPressureEvent);
  QMC_SAME_SIZE(vst3::DataEvent, sdkvst::DataEvent);
  QMC_SAME_SIZE(vst3::LegacyMidiCcOutEvent, sdkvst::LegacyMIDICCOutEvent);
  QMC_SAME_OFFSET(vst3::LegacyMidiCcOutEvent, sdkvst::LegacyMIDICCOutEvent, value2, value2);
  QMC_SAME_SIZE(vst3::Event, sdkvst::Event);
  QMC_SAME_OFFSET(vst3::Event, sdkvst::Event, ppqPosition, ppqPosition);
  QMC_SAME_OFFSET(vst3::Event, sdkvst::Event, flags, flags);
  QMC_SAME_OFFSET(vst3::Event, sdkvst::Event, type, type);
  // In the SDK's record noteOn shares a union with the other payloads, which all start at the same
  // address, so this one offset places them all.
  QMC_SAME_OFFSET(vst3::Event, sdkvst::Event, noteOn, noteOn);
  QMC_SAME_SIZE(vst3::ViewRect, sdk::ViewRect);
  // The last of four 32-bit edges: offset 12 in a record of 16 bytes.
  QMC_SAME_OFFSET(vst3::ViewRect, sdk::ViewRect, bottom, bottom);
}


// The vtables: every method sits in the slot the format gives it. A pointer to a virtual member
// names its slot (in this compiler's ABI, the Itanium one on both targets: 1 + the slot's byte
// offset), so ours and theirs must be equal method by method.
template <class Member>
std::uintptr_t SlotOf(Member member) {
  // Where a pointer to member is a single word, as in some other ABIs, the build stops here
  // instead of reading past the object below.
  static_assert(sizeof(Member) == 2 * sizeof(std::uintptr_t), "a pointer to member of this ABI");
  std::uintptr_t words[2];
  // No cast turns a pointer to member into an integer, so its bytes are copied out.
  std::memcpy(words, &member, sizeof words);
  // For a virtual method the first word is 1 + the slot's byte offset; the second, the adjustment
  // of this, is not needed. With 8-byte pointers, release in slot 2, after queryInterface and
  // addRef, gives 1 + 2 * 8 = 17. A method that is not virtual would give its code address
  // instead.
  return words[0];
}
// SlotOf deduces its type from &ours::method, so the method must not be overloaded in either
// interface.
#define QMC_SAME_SLOT(ours, theirs, method) \
  EXPECT_EQ(SlotOf(&ours::method), SlotOf(&theirs::method)) << #ours "::" #method

// A binary call goes by slot number and never by name, so a method added, dropped or moved in our
// header would make a host call the wrong function. A match also vouches for the number of slots
// before it: one extra method there would raise our value by 8 with 8-byte pointers.
TEST(Vst3Layout, EveryMethodSitsInTheFormatsVtableSlot) {
  // The methods come from three generations of the factory interface but are taken through the
  // newest one, so the lines also check that the older tables lie in front of the newer.
  // getFactoryInfo follows the three FUnknown methods: slot 3, value 25.
  QMC_SAME_SLOT(vst3::IPluginFactory3, sdk::IPluginFactory3, getFactoryInfo);
  QMC_SAME_SLOT(vst3::IPluginFactory3, sdk::IPluginFactory3, createInstance);
  QMC_SAME_SLOT(vst3::IPluginFactory3, sdk::IPluginFactory3, getClassInfo2);
  QMC_SAME_SLOT(vst3::IPluginFactory3, sdk::IPluginFactory3, getClassInfoUnicode);
  QMC_SAME_SLOT(vst3::IPluginFactory3, sdk::IPluginFactory3, setHostContext);
  QMC_SAME_SLOT(vst3::IComponent, sdkvst::IComponent, release);
  QMC_SAME_SLOT(vst3::IComponent, sdkvst::IComponent, initialize);
  QMC_SAME_SLOT(vst3::IComponent, sdkvst::IComponent, terminate);
  QMC_SAME_SLOT(vst3::IComponent, sdkvst::IComponent, getControllerClassId);
  QMC_SAME_SLOT(vst3::IComponent, sdkvst::IComponent, getBusInfo);
  QMC_SAME_SLOT(vst3::IComponent, sdkvst::IComponent, activateBus);
  QMC_SAME_SLOT(vst3::IComponent, sdkvst::IComponent, setActive);
  QMC_SAME_SLOT(vst3::IComponent, sdkvst::IComponent, setState);
  QMC_SAME_SLOT(vst3::IComponent, sdkvst::IComponent, getState);
  QMC_SAME_SLOT(vst3::IAudioProcessor, sdkvst::IAudioProcessor, setBusArrangements);
  QMC_SAME_SLOT(vst3::IAudioProcessor, sdkvst::IAudioProcessor, canProcessSampleSize);
  QMC_SAME_SLOT(vst3::IAudioProcessor, sdkvst::IAudioProcessor, setupProcessing);
  QMC_SAME_SLOT(vst3::IAudioProcessor, sdkvst::IAudioProcessor, setProcessing);
  QMC_SAME_SLOT(vst3::IAudioProcessor, sdkvst::IAudioProcessor, process);
  QMC_SAME_SLOT(vst3::IAudioProcessor, sdkvst::IAudioProcessor, getTailSamples);
  QMC_SAME_SLOT(vst3::IEditController, sdkvst::IEditController, setComponentState);
  QMC_SAME_SLOT(vst3::IEditController, sdkvst::IEditController, getState);
  QMC_SAME_SLOT(vst3::IEditController, sdkvst::IEditController, getParameterInfo);
  QMC_SAME_SLOT(vst3::IEditController, sdkvst::IEditController, getParamValueByString);
  QMC_SAME_SLOT(vst3::IEditController, sdkvst::IEditController, plainParamToNormalized);
  QMC_SAME_SLOT(vst3::IEditController, sdkvst::IEditController, setParamNormalized);
  QMC_SAME_SLOT(vst3::IEditController, sdkvst::IEditController, setComponentHandler);
  QMC_SAME_SLOT(vst3::IEditController, sdkvst::IEditController, createView);
  QMC_SAME_SLOT(vst3::IMidiMapping, sdkvst::IMidiMapping, getMidiControllerAssignment);
  QMC_SAME_SLOT(vst3::IComponentHandler, sdkvst::IComponentHandler, beginEdit);
  QMC_SAME_SLOT(vst3::IComponentHandler, sdkvst::IComponentHandler, performEdit);
  QMC_SAME_SLOT(vst3::IComponentHandler, sdkvst::IComponentHandler, endEdit);
  QMC_SAME_SLOT(vst3::IComponentHandler, sdkvst::IComponentHandler, restartComponent);
  QMC_SAME_SLOT(vst3::IConnectionPoint, sdkvst::IConnectionPoint, notify);
  QMC_SAME_SLOT(vst3::IHostApplication, sdkvst::IHostApplication, getName);
  QMC_SAME_SLOT(vst3::IHostApplication, sdkvst::IHostApplication, createInstance);
  QMC_SAME_SLOT(vst3::IBStream, sdk::IBStream, read);
  QMC_SAME_SLOT(vst3::IBStream, sdk::IBStream, write);
  // The SDK puts seek between write and tell, so tell matches only if our table has a slot there
  // too.
  QMC_SAME_SLOT(vst3::IBStream, sdk::IBStream, tell);
  QMC_SAME_SLOT(vst3::IParameterChanges, sdkvst::IParameterChanges, getParameterData);
  QMC_SAME_SLOT(vst3::IParameterChanges, sdkvst::IParameterChanges, addParameterData);
  QMC_SAME_SLOT(vst3::IParamValueQueue, sdkvst::IParamValueQueue, getPoint);
  QMC_SAME_SLOT(vst3::IParamValueQueue, sdkvst::IParamValueQueue, addPoint);
  QMC_SAME_SLOT(vst3::IEventList, sdkvst::IEventList, getEvent);
  QMC_SAME_SLOT(vst3::IEventList, sdkvst::IEventList, addEvent);
  QMC_SAME_SLOT(vst3::IPlugView, sdk::IPlugView, attached);
  // attached is in slot 4 (value 33) and onKeyUp in slot 8 (value 65), so a match of both also
  // fixes how many methods stand between them.
  QMC_SAME_SLOT(vst3::IPlugView, sdk::IPlugView, onKeyUp);
  QMC_SAME_SLOT(vst3::IPlugView, sdk::IPlugView, getSize);
  QMC_SAME_SLOT(vst3::IPlugView, sdk::IPlugView, onSize);
  QMC_SAME_SLOT(vst3::IPlugView, sdk::IPlugView, setFrame);
  QMC_SAME_SLOT(vst3::IPlugView, sdk::IPlugView, canResize);
  QMC_SAME_SLOT(vst3::IPlugView, sdk::IPlugView, checkSizeConstraint);
  QMC_SAME_SLOT(vst3::IPlugFrame, sdk::IPlugFrame, resizeView);
#if !defined(_WIN32)
  // The SDK declares the run loop interfaces in its Linux namespace, so they are compared in that
  // build only. registerTimer stands behind the two event handler calls, in slot 5: 1 + 5 * 8 =
  // 41.
  QMC_SAME_SLOT(vst3::IRunLoop, sdk::Linux::IRunLoop, registerTimer);
  QMC_SAME_SLOT(vst3::IRunLoop, sdk::Linux::IRunLoop, unregisterTimer);
  QMC_SAME_SLOT(vst3::ITimerHandler, sdk::Linux::ITimerHandler, onTimer);
  QMC_SAME_SLOT(vst3::IEventHandler, sdk::Linux::IEventHandler, onFDIsSet);
#endif
}

}  // namespace
