// The host's objects a VST3 plug-in reads and fills in its calls: parameter change lists, event
// lists and memory streams that can be made to read and write in short steps or fail part way.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "vst3/Vst3Abi.h"

namespace vst3host {

class ParamValueQueue : public vst3::IParamValueQueue {
 public:
  vst3::tresult QMC_VST3_API queryInterface(const vst3::TUID iid, void** obj) override;
  std::uint32_t QMC_VST3_API addRef() override { return 1; }
  std::uint32_t QMC_VST3_API release() override { return 1; }
  vst3::ParamID QMC_VST3_API getParameterId() override { return id; }
  std::int32_t QMC_VST3_API getPointCount() override { return static_cast<std::int32_t>(points.size()); }
  vst3::tresult QMC_VST3_API getPoint(std::int32_t index, std::int32_t& offset, vst3::ParamValue& value) override;
  vst3::tresult QMC_VST3_API addPoint(std::int32_t offset, vst3::ParamValue value, std::int32_t& index) override;
  vst3::ParamID id = 0;
  std::vector<std::pair<std::int32_t, double>> points;
};

class ParameterChanges : public vst3::IParameterChanges {
 public:
  static constexpr int kCapacity = 64;
  ParameterChanges() { queues.reserve(kCapacity); }
  vst3::tresult QMC_VST3_API queryInterface(const vst3::TUID iid, void** obj) override;
  std::uint32_t QMC_VST3_API addRef() override { return 1; }
  std::uint32_t QMC_VST3_API release() override { return 1; }
  std::int32_t QMC_VST3_API getParameterCount() override { return static_cast<std::int32_t>(queues.size()); }
  vst3::IParamValueQueue* QMC_VST3_API getParameterData(std::int32_t index) override;
  vst3::IParamValueQueue* QMC_VST3_API addParameterData(const vst3::ParamID& id, std::int32_t& index) override;
  void Add(vst3::ParamID id, std::int32_t offset, double value);
  std::vector<ParamValueQueue> queues;
};

class EventList : public vst3::IEventList {
 public:
  vst3::tresult QMC_VST3_API queryInterface(const vst3::TUID iid, void** obj) override;
  std::uint32_t QMC_VST3_API addRef() override { return 1; }
  std::uint32_t QMC_VST3_API release() override { return 1; }
  std::int32_t QMC_VST3_API getEventCount() override { return static_cast<std::int32_t>(events.size()); }
  vst3::tresult QMC_VST3_API getEvent(std::int32_t index, vst3::Event& event) override;
  vst3::tresult QMC_VST3_API addEvent(vst3::Event& event) override;
  std::vector<vst3::Event> events;
};

// A stream in memory; step limits how many bytes one read or write moves (0: no limit).
class MemoryStream : public vst3::IBStream {
 public:
  vst3::tresult QMC_VST3_API queryInterface(const vst3::TUID iid, void** obj) override;
  std::uint32_t QMC_VST3_API addRef() override { return 1; }
  std::uint32_t QMC_VST3_API release() override { return 1; }
  vst3::tresult QMC_VST3_API read(void* buffer, std::int32_t bytes, std::int32_t* bytesRead) override;
  vst3::tresult QMC_VST3_API write(void* buffer, std::int32_t bytes, std::int32_t* bytesWritten) override;
  vst3::tresult QMC_VST3_API seek(std::int64_t position, std::int32_t mode, std::int64_t* result) override;
  vst3::tresult QMC_VST3_API tell(std::int64_t* position) override;
  std::vector<std::uint8_t> data;
  std::size_t position = 0;
  std::int32_t step = 0;
  bool failWrites = false;
  // Reads fail (kResultFalse, nothing read) once the position reaches this: a stream that
  // breaks part way, as a file on a lost drive does.
  std::size_t failReadsFrom = SIZE_MAX;
};

}  // namespace vst3host
