// Guards the seam's threads: a host thread changing values, saving and restoring the state
// while the audio thread processes, and a reader of the values on a third, end with every
// change sent and no race; states saved on one thread while another restores come out whole;
// and a change made from another thread while blocks run, quiet ones among them, leaves in the
// next block or the one after, never later and never lost (this file runs under
// ThreadSanitizer too).
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <chrono>
#include <random>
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

// A property over random interleavings against a model of the delivery contract: the host
// thread changes one or two of two controls at random moments while the audio thread runs
// blocks of random sizes, most of them with nothing to do and some with a note coming in (the
// controller's own block). The model: the newest value of each control leaves, and it leaves
// in a block that began at most one block after the first block to begin once the change was
// made.
TEST(ControllerSeamThreads, AChangeRacingWithBlocksLeavesInTheNextBlockOrTheOneAfter) {
  QuietHost host;
  std::unique_ptr<ControllerSeam> seam = ControllerSeam::Create(host);
  ASSERT_TRUE(seam);
  seam->Prepare(48000.0, kBlock);
  seam->SetActive(true);
  // Two controls of 0..127, whose CC value is their plain value.
  std::vector<int> ids;
  for (int id = 0; id < ControllerSeam::ParameterCount() && ids.size() < 2; ++id) {
    const SeamParameterInfo info = seam->ParameterInfo(id);
    if (info.kind == SeamParamKind::kNumber && info.ccNumber >= 0 && info.minimum == 0 && info.maximum == 127)
      ids.push_back(id);
  }
  ASSERT_EQ(ids.size(), 2u);
  const int ccs[2] = {seam->ParameterInfo(ids[0]).ccNumber, seam->ParameterInfo(ids[1]).ccNumber};

  std::atomic<long> started{0};  // blocks begun: the next block to begin has this number
  std::atomic<bool> done{false};
  struct Sent {
    std::atomic<int> value{-1};
    std::atomic<long> block{-1};
  };
  Sent sent[2];
  std::thread audio([&] {
    std::minstd_rand random(7);
    std::vector<float> left(kBlock), right(kBlock);
    float* channels[] = {left.data(), right.data()};
    std::array<SeamMidiEvent, ControllerSeam::kMaxMidiOutPerCall> out{};
    const SeamMidiEvent note{0, {0x90, 60, 100}, 3};
    while (!done.load()) {
      SeamProcessCall call;
      call.frames = 64 + static_cast<int>(random() % (kBlock - 63));
      call.inputs32 = channels;
      call.outputs32 = channels;
      call.midiIn = &note;
      call.midiInCount = random() % 8 == 0 ? 1 : 0;
      call.midiOut = out.data();
      call.midiOutCapacity = static_cast<int>(out.size());
      const long block = started.fetch_add(1);
      seam->Process(call);
      for (int i = 0; i < call.midiOutCount; ++i) {
        for (int c = 0; c < 2; ++c) {
          if (out[i].bytes[0] != 0xB0 || out[i].bytes[1] != ccs[c]) continue;
          sent[c].block.store(block);
          sent[c].value.store(out[i].bytes[2]);
        }
      }
    }
  });

  std::minstd_rand random(11);
  int current[2] = {static_cast<int>(seam->PlainFromNormalized(ids[0], seam->Normalized(ids[0]))),
                    static_cast<int>(seam->PlainFromNormalized(ids[1], seam->Normalized(ids[1])))};
  constexpr int kRounds = 2000;
  int late = 0;
  int lost = 0;
  for (int round = 0; round < kRounds; ++round) {
    long nextBlock[2] = {-1, -1};
    const int changes = 1 + static_cast<int>(random() % 2);
    for (int n = 0; n < changes; ++n) {
      const int c = static_cast<int>(random() % 2);
      current[c] = (current[c] + 1 + static_cast<int>(random() % 126)) % 128;
      seam->SetNormalizedFromHost(ids[c], seam->NormalizedFromPlain(ids[c], current[c]));
      nextBlock[c] = started.load();
    }
    for (int c = 0; c < 2; ++c) {
      if (nextBlock[c] < 0) continue;
      // Wait for the value, or until blocks enough for it have run, or (a stalled audio thread)
      // ten seconds.
      const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
      while (sent[c].value.load() != current[c] && started.load() < nextBlock[c] + 4 &&
             std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();
      while (sent[c].value.load() != current[c] && std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();  // later than promised is still better seen than lost
      if (sent[c].value.load() != current[c]) {
        ++lost;
      } else if (sent[c].block.load() > nextBlock[c] + 1) {
        ++late;
      }
    }
    // Some rounds leave the audio thread running alone for a moment.
    if (random() % 4 == 0) std::this_thread::sleep_for(std::chrono::microseconds(random() % 200));
  }
  done.store(true);
  audio.join();
  EXPECT_EQ(lost, 0) << "changes never sent, of " << kRounds << " rounds";
  EXPECT_EQ(late, 0) << "changes sent later than the block after the next, of " << kRounds << " rounds";
}
}  // namespace
