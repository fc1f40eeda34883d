// Guards the outgoing MIDI path as a real host sees it: while the host's own thread calls
// process, a slider drag and "Transmit Controller State" on the editor's thread reach the
// host only inside process calls, 1 ms of audio apart, with the latest value of every CC.
#include <atomic>
#include <chrono>
#include <map>
#include <thread>

#include "EditorFixture.h"
#include "controller/ControllerMenu.h"

namespace {

class RealHostMidi : public EditorFixture {
 protected:
  static constexpr int kFrames = 512;
  static constexpr int kFramesPerMillisecond = 45;  // 44.1 frames, rounded up

  void StartAudio() {
    host_.Dispatch(effSetSampleRate, 0, 0, nullptr, 44100.0f);
    host_.Dispatch(effSetBlockSize, 0, kFrames);
    host_.Dispatch(effMainsChanged, 0, 1);
    audio_ = std::thread([this] {
      std::vector<float> in(kFrames, 0.25f), out(kFrames);
      float* inputs[2] = {in.data(), in.data()};
      float* outputs[2] = {out.data(), out.data()};
      AEffect* effect = host_.Effect();
      for (long block = 0; !stop_; ++block) {
        host_.currentBlock = block;
        effect->processReplacing(effect, inputs, outputs, kFrames);
        host_.currentBlock = -1;
        blocks_ = block + 1;
        std::this_thread::yield();
      }
    });
    while (blocks_ < 2) std::this_thread::yield();
  }
  void StopAudioWhenDrained() {
    const long seen = blocks_;
    QuenMarzelController* plugin = host_.Controller();
    while (!plugin->ControlChangeQueue().Empty() || blocks_ < seen + 4) std::this_thread::yield();
    stop_ = true;
    audio_.join();
  }
  void TearDown() override {
    if (audio_.joinable()) {
      stop_ = true;
      audio_.join();
    }
    EditorFixture::TearDown();
  }

  std::thread audio_;
  std::atomic<bool> stop_{false};
  std::atomic<long> blocks_{0};
};

TEST_F(RealHostMidi, DragAndTransmitArriveInsideProcessCallsOneMillisecondApart) {
  OpenEditor();
  StartAudio();
  host_.ClearRecords();

  // A fast drag of "Drive" across its track, one mouse step per timer tick.
  VOZSliderControl* drive = SliderOf(6);
  const int y = (drive->Bounds().top + drive->Bounds().bottom) / 2;
  const int left = drive->HandleLeft() + 2;
  QmcLayerSendMouse(window_, WM_LBUTTONDOWN, left, y, MK_LBUTTON);
  for (int x = left; x < left + 200; x += 4) {
    QmcLayerSendMouse(window_, WM_MOUSEMOVE, x, y, MK_LBUTTON);
    Tick();
  }
  QmcLayerSendMouse(window_, WM_LBUTTONUP, left + 200, y, 0);
  const int finalDrive = static_cast<int>(host_.Controller()->GetParam(6)->Value());
  // Transmit returns at once: its messages wait in the queue, not in this thread.
  const auto start = std::chrono::steady_clock::now();
  host_.Controller()->RunMenuCommand(ControllerMenu::kTransmitState);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(20));
  StopAudioWhenDrained();

  const auto& midi = host_.Midi();
  ASSERT_GE(midi.size(), 24u);
  long lastPosition = -1;
  std::map<int, int> lastValue;
  for (std::size_t i = 0; i < midi.size(); ++i) {
    ASSERT_GE(midi[i].block, 0) << "event " << i << " arrived outside a process call";
    EXPECT_GE(midi[i].deltaFrames, 0);
    EXPECT_LT(midi[i].deltaFrames, kFrames);
    const long position = midi[i].block * kFrames + midi[i].deltaFrames;
    if (lastPosition >= 0) {
      EXPECT_GE(position - lastPosition, kFramesPerMillisecond) << "event " << i;
    }
    lastPosition = position;
    lastValue[midi[i].bytes[1]] = midi[i].bytes[2];
  }
  // The transmit's 24 messages come last and back to back, exactly 1 ms apart.
  for (std::size_t i = midi.size() - 23; i < midi.size(); ++i) {
    const long gap = (midi[i].block * kFrames + midi[i].deltaFrames) - (midi[i - 1].block * kFrames + midi[i - 1].deltaFrames);
    EXPECT_EQ(gap, kFramesPerMillisecond) << "event " << i;
  }
  EXPECT_EQ(lastValue.size(), 24u);  // every CC number the unit has
  EXPECT_EQ(lastValue[14], finalDrive);  // the drag's latest value won
  EXPECT_GT(finalDrive, 0);
}

TEST_F(RealHostMidi, IncomingMidiPassesThroughInTheNextProcessCallWithItsDeltaFrames) {
  host_.Dispatch(effSetSampleRate, 0, 0, nullptr, 44100.0f);
  host_.Dispatch(effSetBlockSize, 0, kFrames);
  host_.Dispatch(effMainsChanged, 0, 1);
  std::vector<float> in(kFrames), out(kFrames);
  float* inputs[2] = {in.data(), in.data()};
  float* outputs[2] = {out.data(), out.data()};
  AEffect* effect = host_.Effect();
  effect->processReplacing(effect, inputs, outputs, kFrames);  // audio is running
  host_.ClearRecords();
  host_.SetParameter(6, 1.0f);       // queued, not sent on this thread
  host_.SendMidi(0x90, 0x3C, 0x64, 17);
  EXPECT_TRUE(host_.Midi().empty());
  host_.currentBlock = 0;
  effect->processReplacing(effect, inputs, outputs, kFrames);
  host_.currentBlock = -1;
  ASSERT_EQ(host_.Midi().size(), 2u);
  EXPECT_EQ(host_.Midi()[0].bytes[1], 14);  // the CC at frame 0
  EXPECT_EQ(host_.Midi()[0].deltaFrames, 0);
  EXPECT_EQ(host_.Midi()[1].bytes[0], 0x90);  // the note unchanged, at its own frame
  EXPECT_EQ(host_.Midi()[1].deltaFrames, 17);
  EXPECT_EQ(host_.Midi()[1].eventsInCall, 2);

  // Suspended: nothing waits for a process call that will not come.
  host_.Dispatch(effMainsChanged, 0, 0);
  host_.ClearRecords();
  host_.SetParameter(6, 0.0f);
  ASSERT_EQ(host_.Midi().size(), 1u);
  EXPECT_EQ(host_.Midi()[0].block, -1);
}

}  // namespace
