// The common answer of the host's objects to queryInterface: FUnknown and their own interface,
// counted by addRef.
#pragma once

#include "vst3/Vst3Abi.h"

namespace vst3host {

template <class Self>
vst3::tresult Answer(Self* self, const vst3::TUID iid, const vst3::Iid& own, void** obj) {
  if (!obj) return vst3::kInvalidArgument;
  if (vst3::SameIid(iid, vst3::kFUnknownIid) || vst3::SameIid(iid, own)) {
    *obj = self;
    self->addRef();
    return vst3::kResultOk;
  }
  *obj = nullptr;
  return vst3::kNoInterface;
}

}  // namespace vst3host
