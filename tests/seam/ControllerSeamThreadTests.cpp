// Guards the seam's threads: a host thread changing values, saving and restoring the state
// while the audio thread processes, and a reader of the values on a third, end with every
// change sent and no race; states saved on one thread while another restores come out whole
// (this file runs under ThreadSanitizer too).
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <thread>
#include <vector>

#include "seam/ControllerSeam.h"

namespace {
constexpr int kBlock = 128;
constexpr int kDrive = 6;

struct QuietHost : ISeamHost {
  void PerformEdit(int, double) override {}
  void RescanValues() override {}
  void RequestProcess() override { requests.fetch_add(1); }
  bool ResizeView(int, int) override { return false; }
  std::atomic<int> requests{0};
};

TEST(ControllerSeamThreads, HostAudioAndReaderThreadsRunSideBySide) {
  QuietHost host;
  std::unique_ptr<ControllerSeam> seam = ControllerSeam::Create(host);
  ASSERT_TRUE(seam);
  seam->Prepare(48000.0, kBlock);
  seam->SetActive(true);
  const std::vector<std::uint8_t> state = seam->SaveState();
  std::atomic<bool> done{false};
  std::atomic<int> lastDriveSent{-1};
  std::thread audio([&] {
    std::vector<float> left(kBlock), right(kBlock);
    float* channels[] = {left.data(), right.data()};
    std::array<SeamMidiEvent, ControllerSeam::kMaxMidiOutPerCall> out{};
    auto block = [&] {
      SeamProcessCall call;
      call.frames = kBlock;
      call.inputs32 = channels;
      call.outputs32 = channels;
      call.midiOut = out.data();
      call.midiOutCapacity = static_cast<int>(out.size());
      seam->Process(call);
      for (int i = 0; i < call.midiOutCount; ++i)
        if (out[i].bytes[1] == 14) lastDriveSent.store(out[i].bytes[2]);
    };
    while (!done.load()) block();
    for (int i = 0; i < 200; ++i) block();  // what is still owed leaves
  });
  std::thread reader([&] {
    double sum = 0.0;
    while (!done.load()) sum += seam->Normalized(kDrive);
    EXPECT_GE(sum, 0.0);
  });
  for (int i = 0; i < 300; ++i) {
    seam->SetNormalizedFromHost(kDrive, (i % 128) / 127.0);
    if (i % 50 == 0) {
      EXPECT_FALSE(seam->SaveState().empty());
      EXPECT_TRUE(seam->LoadState(state.data(), state.size()));
    }
  }
  seam->SetNormalizedFromHost(kDrive, 77.0 / 127.0);
  done.store(true);
  audio.join();
  reader.join();
  EXPECT_EQ(lastDriveSent.load(), 77);
  EXPECT_NEAR(seam->Normalized(kDrive), 77.0 / 127.0, 1e-6);
}

// A host that saves on a worker thread while its UI thread restores: every saved state is one
// of the restored ones, never a mix of the two.
TEST(ControllerSeamThreads, StatesSavedWhileAnotherThreadRestoresComeOutWhole) {
  QuietHost host;
  std::unique_ptr<ControllerSeam> seam = ControllerSeam::Create(host);
  ASSERT_TRUE(seam);
  std::array<std::vector<std::uint8_t>, 2> states;
  for (int s = 0; s < 2; ++s) {
    for (int id = 0; id < ControllerSeam::kParameterCount; ++id)
      if (seam->ParameterInfo(id).kind != SeamParamKind::kSpacer) seam->SetNormalizedFromHost(id, s == 0 ? 0.0 : 1.0);
    states[s] = seam->SaveState();
  }
  ASSERT_NE(states[0], states[1]);
  std::atomic<bool> done{false};
  std::atomic<int> torn{0};
  std::thread saver([&] {
    while (!done.load()) {
      const std::vector<std::uint8_t> saved = seam->SaveState();
      if (saved != states[0] && saved != states[1]) torn.fetch_add(1);
    }
  });
  for (int i = 0; i < 2000; ++i) EXPECT_TRUE(seam->LoadState(states[i % 2].data(), states[i % 2].size()));
  done.store(true);
  saver.join();
  EXPECT_EQ(torn.load(), 0) << "saved states mixed two restored ones";
}
}  // namespace
