/*
 * Numbers the controls without gaps in table order and keeps the mapping both ways, so ports,
 * controls and seam ids convert without a search.
 */
#include "lv2/Lv2PortLayout.h"

Lv2PortLayout::Lv2PortLayout(const ControllerSeam& seam) {
  for (int id = 0; id < ControllerSeam::kParameterCount; ++id) {
    controlOfId_[id] = -1;
    if (seam.ParameterInfo(id).kind == SeamParamKind::kSpacer) continue;
    // Read before the push, the count is the index this id is about to take.
    controlOfId_[id] = ControlCount();
    ids_.push_back(id);
  }
}

int Lv2PortLayout::ControlOfPort(std::uint32_t port, bool* isOutput) const {
  const std::uint32_t count = static_cast<std::uint32_t>(ControlCount());
  if (port < kFirstControl || port >= kFirstControl + 2 * count) return -1;
  // With 3 controls, port 10 gives k 4, so output of control 1.
  const std::uint32_t k = port - kFirstControl;
  if (isOutput) *isOutput = k >= count;
  return static_cast<int>(k < count ? k : k - count);
}

int Lv2PortLayout::ControlOfId(int id) const {
  return id >= 0 && id < ControllerSeam::kParameterCount ? controlOfId_[id] : -1;
}
