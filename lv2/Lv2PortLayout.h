// The plug-in's ports in index order, one layout for the module, its Turtle and the tests:
//   0, 1  audio in (left, right)     2, 3  audio out (left, right)
//   4     MIDI in (atom sequence)    5     MIDI out (atom sequence)
//   6 ..  one input control port per control of the table, in table order (spacers left out)
//   then  one output control port per control: the value the controller holds now, so that a
//         value the controller changed itself (Follow the Unit, the editor, a loaded file)
//         shows in the host, which cannot be told through an input port.
#pragma once

#include <cstdint>
#include <vector>

#include "seam/ControllerSeam.h"

class Lv2PortLayout {
 public:
  static constexpr std::uint32_t kAudioInLeft = 0;
  static constexpr std::uint32_t kAudioInRight = 1;
  static constexpr std::uint32_t kAudioOutLeft = 2;
  static constexpr std::uint32_t kAudioOutRight = 3;
  static constexpr std::uint32_t kMidiIn = 4;
  static constexpr std::uint32_t kMidiOut = 5;
  static constexpr std::uint32_t kFirstControl = 6;

  // Bytes the MIDI output sequence needs so that no run loses an event: the sequence header
  // and, for every message the seam can hand over in one call, an event header and its three
  // bytes padded to eight. 12304 bytes; the Turtle asks hosts for it (rsz:minimumSize).
  static constexpr std::uint32_t kSequenceHeaderBytes = 16;  // LV2_Atom_Sequence
  static constexpr std::uint32_t kEventBytes = 16 + 8;        // LV2_Atom_Event + padded body
  static constexpr std::uint32_t kMidiOutBytes =
      kSequenceHeaderBytes + ControllerSeam::kMaxMidiOutPerCall * kEventBytes;

  // The controls of the seam's table that become ports: every id but the spacers.
  explicit Lv2PortLayout(const ControllerSeam& seam);

  int ControlCount() const { return static_cast<int>(ids_.size()); }
  // The seam id of control k (0..ControlCount()-1).
  int IdOfControl(int k) const { return ids_[static_cast<std::size_t>(k)]; }
  std::uint32_t InputPortOfControl(int k) const { return kFirstControl + static_cast<std::uint32_t>(k); }
  std::uint32_t OutputPortOfControl(int k) const {
    return kFirstControl + static_cast<std::uint32_t>(ControlCount() + k);
  }
  // The control k of a port index, or -1; *isOutput tells which of its two ports it is.
  int ControlOfPort(std::uint32_t port, bool* isOutput) const;
  // The control k of a seam id, or -1 for a spacer or an id out of range.
  int ControlOfId(int id) const;
  std::uint32_t PortCount() const { return kFirstControl + 2 * static_cast<std::uint32_t>(ControlCount()); }

 private:
  std::vector<int> ids_;
  int controlOfId_[ControllerSeam::kParameterCount];
};
