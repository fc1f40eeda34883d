// Guards the real-time paths against heap allocation: process callbacks, incoming events and
// a host parameter change that sends one CC message allocate nothing once the block size is known;
// nor do the seam's blocks, quiet or busy, that the other formats' process calls make.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <vector>

#include "controller/QuenMarzelController.h"
#include "seam/ControllerSeam.h"
#include "support/FakeHost.h"

// The replacements below pair malloc with free on purpose; GCC cannot see that and warns.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

namespace {
std::atomic<long> allocationCount{0};

// Counts allocations made while the returned guard lives.
struct CountAllocations {
  CountAllocations() { allocationCount = 0; }
  long Count() const { return allocationCount.load(); }
};
// Two channels in and out of 512 frames, in both widths, allocated before anything is counted.
struct Channels {
  std::vector<float> in0 = std::vector<float>(512, 0.1f), in1 = std::vector<float>(512, 0.2f);
  std::vector<float> out0 = std::vector<float>(512), out1 = std::vector<float>(512);
  std::vector<double> din0 = std::vector<double>(512, 0.1), din1 = std::vector<double>(512, 0.2);
  std::vector<double> dout0 = std::vector<double>(512), dout1 = std::vector<double>(512);
  float* inputs[2] = {in0.data(), in1.data()};
  float* outputs[2] = {out0.data(), out1.data()};
  double* dinputs[2] = {din0.data(), din1.data()};
  double* doutputs[2] = {dout0.data(), dout1.data()};
};
}  // namespace

void* operator new(std::size_t size) {
  ++allocationCount;
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  ++allocationCount;
  return std::malloc(size ? size : 1);
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept { return operator new(size, tag); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

TEST(Allocation, RealTimePathsAllocateNothing) {
  FakeHost host;
  host.Load();
  host.Open();
  host.Dispatch(effSetBlockSize, 0, 512);
  host.Dispatch(effMainsChanged, 0, 1);  // resumed: the CC messages leave inside the process calls only
  host.Reserve(4096);
  host.ClearRecords();

  Channels channels;
  float** inputs = channels.inputs;
  float** outputs = channels.outputs;
  double** dinputs = channels.dinputs;
  double** doutputs = channels.doutputs;
  AEffect* e = host.Effect();

  {
    CountAllocations check;  // the counter itself works
    std::vector<int> probe(10);
    EXPECT_EQ(check.Count(), 1);
  }

  CountAllocations counter;
  for (int block = 0; block < 8; ++block) {
    e->processReplacing(e, inputs, outputs, 512);
    e->process(e, inputs, outputs, 256);
    e->processDoubleReplacing(e, dinputs, doutputs, 512);
    host.SendMidi(0x90, 60, 100, block);
    for (int index : {0, 2, 4, 6, 14, 22, 24}) e->setParameter(e, index, 0.125f * block);
    e->getParameter(e, 4);
  }
  e->processReplacing(e, inputs, outputs, 512);  // hands over the last pass's messages
  EXPECT_EQ(counter.Count(), 0);
  EXPECT_EQ(host.Midi().size(), 8u * 7u);  // per pass: one note through, six CC messages
}

TEST(Allocation, TheSeamsBlocksAllocateNothing) {
  struct Host : ISeamHost {
    void PerformEdit(int, double) override {}
    void RescanValues() override {}
    void RequestProcess() override {}
    bool ResizeView(int, int) override { return false; }
  } host;
  std::unique_ptr<ControllerSeam> seam = ControllerSeam::Create(host);
  ASSERT_TRUE(seam);
  seam->Prepare(44100.0, 512);
  seam->SetActive(true);
  Channels channels;
  float** inputs = channels.inputs;
  float** outputs = channels.outputs;
  double** dinputs = channels.dinputs;
  double** doutputs = channels.doutputs;
  std::vector<SeamMidiEvent> midiOut(ControllerSeam::kMaxMidiOutPerCall);
  std::vector<SeamParamChange> paramOut(ControllerSeam::kMaxParamOutPerCall);
  int ccsSent = 0;
  const auto block = [&](bool wide, const SeamParamChange* change, const SeamMidiEvent* note) {
    SeamProcessCall call;
    call.frames = 512;
    call.inputs32 = wide ? nullptr : inputs;
    call.outputs32 = wide ? nullptr : outputs;
    call.inputs64 = wide ? dinputs : nullptr;
    call.outputs64 = wide ? doutputs : nullptr;
    call.paramIn = change;
    call.paramInCount = change ? 1 : 0;
    call.midiIn = note;
    call.midiInCount = note ? 1 : 0;
    call.midiOut = midiOut.data();
    call.midiOutCapacity = static_cast<int>(midiOut.size());
    call.paramOut = paramOut.data();
    call.paramOutCapacity = static_cast<int>(paramOut.size());
    seam->Process(call);
    for (int i = 0; i < call.midiOutCount; ++i) ccsSent += (midiOut[i].bytes[0] & 0xF0) == 0xB0 ? 1 : 0;
  };
  for (int i = 0; i < 20; ++i) block(false, nullptr, nullptr);  // what the start sends has left
  ccsSent = 0;

  CountAllocations counter;
  for (int pass = 0; pass < 8; ++pass) {
    const SeamParamChange change{6, 0, (pass + 1) / 16.0};  // "Drive"
    const SeamMidiEvent note{10, {0x90, 60, 100}, 3};
    block(false, nullptr, nullptr);
    block(true, nullptr, nullptr);
    block(false, &change, nullptr);
    block(true, nullptr, &note);
    seam->SetNormalizedFromHost(6, (pass + 9) / 16.0);
    block(false, nullptr, nullptr);
  }
  EXPECT_EQ(counter.Count(), 0);
  EXPECT_EQ(ccsSent, 16);  // per pass: the block's change and the one made between blocks
}
