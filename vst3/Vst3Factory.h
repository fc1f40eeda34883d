// The module's one factory: one class, the plug-in (Vst3Component). A static object, alive as
// long as the module is loaded, so its reference count is only for form.
#pragma once

#include "vst3/Vst3Abi.h"

class Vst3Factory final : public vst3::IPluginFactory3 {
 public:
  static Vst3Factory& Instance();

  vst3::tresult QMC_VST3_API queryInterface(const vst3::TUID iid, void** obj) override;  // [any]
  std::uint32_t QMC_VST3_API addRef() override { return 1; }
  std::uint32_t QMC_VST3_API release() override { return 1; }

  vst3::tresult QMC_VST3_API getFactoryInfo(vst3::PFactoryInfo* info) override;
  std::int32_t QMC_VST3_API countClasses() override { return 1; }
  vst3::tresult QMC_VST3_API getClassInfo(std::int32_t index, vst3::PClassInfo* info) override;
  vst3::tresult QMC_VST3_API createInstance(vst3::FIDString cid, vst3::FIDString iid, void** obj) override;
  vst3::tresult QMC_VST3_API getClassInfo2(std::int32_t index, vst3::PClassInfo2* info) override;
  vst3::tresult QMC_VST3_API getClassInfoUnicode(std::int32_t index, vst3::PClassInfoW* info) override;
  vst3::tresult QMC_VST3_API setHostContext(vst3::FUnknown*) override { return vst3::kResultOk; }

  // What hosts sort the class under: an effect with MIDI tools.
  static constexpr const char* kSubCategories = "Fx|Tools";
};
