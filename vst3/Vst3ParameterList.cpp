/*
 * Builds its tables from the seam once, then answers index and ID lookups from them. Host indices
 * run through the controls first and then through the MIDI map, channel by channel. MidiMapId and
 * MidiMapTarget are inverses of each other, and Describe takes its map IDs from MidiMapId, so
 * listing and lookup agree.
 */
#include "vst3/Vst3ParameterList.h"

#include <algorithm>
#include <cstring>

#include "vst3/Vst3Text.h"

Vst3ParameterList::Vst3ParameterList(const ControllerSeam& seam) {
  for (int id = 0; id < ControllerSeam::ParameterCount(); ++id) {
    const SeamParameterInfo info = seam.ParameterInfo(id);
    // A skipped spacer leaves isControl_ false, so ControlId answers -1 for it.
    if (info.kind == SeamParamKind::kSpacer) continue;
    controls_.push_back(id);
    isControl_[id] = true;
    if (info.ccNumber >= 0 && info.ccNumber < 128) ccNumbers_.push_back(info.ccNumber);
  }
  // unique drops only neighbouring duplicates and IsUnitCc searches by halves, so both need the
  // order. Numbers 20, 7, 20 become 7, 20.
  std::sort(ccNumbers_.begin(), ccNumbers_.end());
  ccNumbers_.erase(std::unique(ccNumbers_.begin(), ccNumbers_.end()), ccNumbers_.end());
}

bool Vst3ParameterList::Describe(const ControllerSeam& seam, int index, vst3::ParameterInfo* info) const {
  // This check also guards the division below: without CC numbers, Count() equals the number of
  // controls and no index gets that far.
  if (!info || index < 0 || index >= Count()) return false;
  std::memset(info, 0, sizeof *info);
  info->unitId = vst3::kRootUnitId;
  const int controlCount = static_cast<int>(controls_.size());
  if (index < controlCount) {
    const SeamParameterInfo control = seam.ParameterInfo(controls_[static_cast<std::size_t>(index)]);
    info->id = static_cast<vst3::ParamID>(control.id);
    vst3text::ToUtf16(control.name, info->title, 128);
    vst3text::ToUtf16(control.name, info->shortTitle, 128);
    vst3text::ToUtf16(control.unit, info->units, 128);
    info->stepCount = control.stepCount;
    info->defaultNormalizedValue = seam.NormalizedFromPlain(control.id, control.defaultPlain);
    info->flags = vst3::ParameterInfo::kCanAutomate;
    if (control.kind == SeamParamKind::kList) info->flags |= vst3::ParameterInfo::kIsList;
    return true;
  }
  const int mapIndex = index - controlCount;
  // With 30 controls and 5 CC numbers, index 42 gives map index 12: channel 2 and the third CC
  // number.
  const int channel = mapIndex / static_cast<int>(ccNumbers_.size());
  const int ccNumber = ccNumbers_[static_cast<std::size_t>(mapIndex) % ccNumbers_.size()];
  MidiMapId(channel, ccNumber, &info->id);
  const std::string title = "MIDI In CC " + std::to_string(ccNumber) + " Ch " + std::to_string(channel + 1);
  vst3text::ToUtf16(title, info->title, 128);
  vst3text::ToUtf16(title, info->shortTitle, 128);
  // 127 steps give the 128 values of a controller.
  info->stepCount = 127;
  // Hidden and not automatable: the host shows none of them and records no automation; it
  // only moves them from its MIDI input through the map.
  info->flags = vst3::ParameterInfo::kIsHidden;
  return true;
}

int Vst3ParameterList::ControlId(vst3::ParamID id) const {
  // The range test comes first because it keeps the array index in bounds.
  return id < static_cast<vst3::ParamID>(ControllerSeam::kParameterCount) && isControl_[id] ? static_cast<int>(id) : -1;
}

bool Vst3ParameterList::MidiMapTarget(vst3::ParamID id, int* channel, int* ccNumber) const {
  if (id < kMidiMapBase || id >= kMidiMapBase + kChannels * 128) return false;
  // ID 65799 gives offset 263, which is channel 2 and CC 7.
  const int offset = static_cast<int>(id - kMidiMapBase);
  // On false the outputs are untouched; on true either pointer may be null.
  if (!IsUnitCc(offset % 128)) return false;
  if (channel) *channel = offset / 128;
  if (ccNumber) *ccNumber = offset % 128;
  return true;
}

bool Vst3ParameterList::MidiMapId(int channel, int ccNumber, vst3::ParamID* id) const {
  if (channel < 0 || channel >= kChannels || !IsUnitCc(ccNumber)) return false;
  if (id) *id = kMidiMapBase + static_cast<vst3::ParamID>(channel * 128 + ccNumber);
  return true;
}

bool Vst3ParameterList::IsUnitCc(int ccNumber) const {
  return std::binary_search(ccNumbers_.begin(), ccNumbers_.end(), ccNumber);
}
