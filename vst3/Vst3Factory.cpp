/*
 * Describes the plug-in's one class to the host and creates instances of it. The three class-info
 * calls share StartClassInfo, which checks the index and clears the record, and then add the texts
 * their own record has room for. The id reported there and the id createInstance compares both
 * come from vst3classid::ClassId, so a host can create exactly what it was shown.
 */
#include "vst3/Vst3Factory.h"

#include <cstring>
#include <new>

#include "core/TextCopy.h"
#include "seam/ControllerSeam.h"
#include "vst3/Vst3ClassId.h"
#include "vst3/Vst3Component.h"
#include "vst3/Vst3Text.h"

using namespace vst3;

namespace {
void FillClassId(TUID cid) {
  // The length comes from the array, because cid arrives here as a plain pointer and carries no
  // size.
  const std::array<char, 16> id = vst3classid::ClassId();
  std::memcpy(cid, id.data(), id.size());
}

// The fields every class record starts with; false for a null record or another index.
template <class Info>
bool StartClassInfo(std::int32_t index, Info* info) {
  // Index 0 is the only valid one, matching the 1 that countClasses returns.
  if (!info || index != 0) return false;
  // Clearing first leaves fields that no caller fills as zero or empty text.
  std::memset(info, 0, sizeof *info);
  FillClassId(info->cid);
  info->cardinality = PClassInfo::kManyInstances;
  CopyText(info->category, kAudioEffectClass);
  return true;
}
}  // namespace

Vst3Factory& Vst3Factory::Instance() {
  // Built on the first call; the language makes that initialization happen once even when threads
  // race for it.
  static Vst3Factory factory;
  return factory;
}

tresult QMC_VST3_API Vst3Factory::queryInterface(const TUID iid, void** obj) {
  if (!obj) return kInvalidArgument;
  *obj = nullptr;
  // One pointer answers all four ids, since IPluginFactory3 extends the older factory interfaces.
  // No reference is added because addRef here counts nothing.
  if (!SameIid(iid, kFUnknownIid) && !SameIid(iid, kIPluginFactoryIid) && !SameIid(iid, kIPluginFactory2Iid) &&
      !SameIid(iid, kIPluginFactory3Iid))
    return kNoInterface;
  *obj = static_cast<IPluginFactory3*>(this);
  return kResultOk;
}

tresult QMC_VST3_API Vst3Factory::getFactoryInfo(PFactoryInfo* info) {
  if (!info) return kInvalidArgument;
  std::memset(info, 0, sizeof *info);
  CopyText(info->vendor, ControllerSeam::Vendor());
  info->flags = PFactoryInfo::kUnicode;
  return kResultOk;
}

tresult QMC_VST3_API Vst3Factory::getClassInfo(std::int32_t index, PClassInfo* info) {
  if (!StartClassInfo(index, info)) return kInvalidArgument;
  CopyText(info->name, ControllerSeam::Name());
  return kResultOk;
}

tresult QMC_VST3_API Vst3Factory::getClassInfo2(std::int32_t index, PClassInfo2* info) {
  if (!StartClassInfo(index, info)) return kInvalidArgument;
  CopyText(info->name, ControllerSeam::Name());
  CopyText(info->subCategories, kSubCategories);
  CopyText(info->vendor, ControllerSeam::Vendor());
  CopyText(info->version, ControllerSeam::VersionText());
  CopyText(info->sdkVersion, kSdkVersionText);
  return kResultOk;
}

tresult QMC_VST3_API Vst3Factory::getClassInfoUnicode(std::int32_t index, PClassInfoW* info) {
  if (!StartClassInfo(index, info)) return kInvalidArgument;
  // Sizes are in UTF-16 units and include the ending zero.
  vst3text::ToUtf16(ControllerSeam::Name(), info->name, PClassInfo::kNameSize);
  CopyText(info->subCategories, kSubCategories);
  vst3text::ToUtf16(ControllerSeam::Vendor(), info->vendor, PClassInfoW::kVendorSize);
  vst3text::ToUtf16(ControllerSeam::VersionText(), info->version, PClassInfoW::kVersionSize);
  vst3text::ToUtf16(kSdkVersionText, info->sdkVersion, PClassInfoW::kVersionSize);
  return kResultOk;
}

tresult QMC_VST3_API Vst3Factory::createInstance(FIDString cid, FIDString iid, void** obj) {
  if (!obj) return kInvalidArgument;
  *obj = nullptr;
  const std::array<char, 16> ours = vst3classid::ClassId();
  // Ids are 16 raw bytes that may contain zeros, so they are compared by length and not as text.
  if (!cid || std::memcmp(cid, ours.data(), ours.size()) != 0) return kNoInterface;
  // The nothrow form turns a failed allocation into kOutOfMemory instead of an exception crossing
  // into the host.
  Vst3Component* component = new (std::nothrow) Vst3Component();
  if (!component) return kOutOfMemory;
  const tresult result = component->queryInterface(iid, obj);
  component->release();  // the host's reference, if it took one, keeps it
  return result;
}
