// Guards the stand-alone program on the real Win32 API (under Wine, which has no MIDI ports)
// with test doubles of the unit's ports: it starts from the saved state with the editor in a
// titled top-level window that says no output port is chosen, a CC from the unit with Follow
// the Unit on moves the slider and nothing goes back, and closing the window ends the loop and
// keeps the state. The settings live in a folder under the build folder.
//
// The program's audio thread and the ports run on real time, so the tests wait for a condition
// with a generous deadline (never a timed assertion), turning the window loop meanwhile.
// Windows only: on Linux StandaloneProgramTests.cpp drives the same program on the layer's ports.
#if defined(_WIN32)
#include <gtest/gtest.h>
#include <windows.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "controller/QuenMarzelController.h"
#include "gui/IGraphics.h"
#include "gui/VOZSliderControl.h"
#include "gui/Windows_UTF_Converter.h"
#include "standalone/StandaloneProgram.h"
#include "support/ProgramTurns.h"
#include "support/EditorProbe.h"
#include "support/EmulatedWine.h"

namespace {

constexpr int kDriveParam = 6;
constexpr int kDeadlineMs = 10000;
const char kUnit[] = "QM Unit";
const char kNoPortTitle[] = "No MIDI output port - QUEN Marzel Controller";

// The unit's MIDI output as the program sees it: one input port, which plays what the test
// gives it from a thread of its own, as the system's input thread would.
class UnitInput {
 public:
  // False when the program has no port of ours open.
  bool Play(std::uint8_t status, std::uint8_t data1, std::uint8_t data2) {
    bool played = false;
    std::thread port([&] {
      std::lock_guard<std::mutex> guard(lock_);
      if (!sink_) return;
      IMidiMessage message;
      message.status = status;
      message.data1 = data1;
      message.data2 = data2;
      sink_->OnMidiInput(message);
      played = true;
    });
    port.join();
    return played;
  }

 private:
  class Port : public IMidiInPort {
   public:
    Port(std::shared_ptr<UnitInput> unit, IMidiInputSink& sink) : unit_(std::move(unit)) {
      std::lock_guard<std::mutex> guard(unit_->lock_);
      unit_->sink_ = &sink;
    }
    ~Port() override {  // no message reaches the sink once the port is closed
      std::lock_guard<std::mutex> guard(unit_->lock_);
      unit_->sink_ = nullptr;
    }

   private:
    std::shared_ptr<UnitInput> unit_;
  };

 public:
  class List : public IMidiInPortList {
   public:
    explicit List(std::shared_ptr<UnitInput> unit) : unit_(std::move(unit)) {}
    std::vector<std::string> Names() override { return {kUnit}; }
    std::unique_ptr<IMidiInPort> Open(const std::string& name, IMidiInputSink& sink) override {
      if (name != kUnit) return nullptr;
      return std::make_unique<Port>(unit_, sink);
    }

   private:
    std::shared_ptr<UnitInput> unit_;
  };

 private:
  std::mutex lock_;
  IMidiInputSink* sink_ = nullptr;  // under lock_
};

// The unit's MIDI input: one output port that keeps what it is sent.
class UnitOutput {
 public:
  using Message = std::array<std::uint8_t, 3>;
  std::vector<Message> Received() {
    std::lock_guard<std::mutex> guard(lock_);
    return received_;
  }

  class List : public IMidiPortList {
   public:
    explicit List(std::shared_ptr<UnitOutput> unit) : unit_(std::move(unit)) {}
    std::vector<std::string> Names() override { return {kUnit}; }
    std::unique_ptr<IMidiPort> Open(const std::string& name) override {
      if (name != kUnit) return nullptr;
      return std::make_unique<Port>(unit_);
    }

   private:
    std::shared_ptr<UnitOutput> unit_;
  };

 private:
  class Port : public IMidiPort {
   public:
    explicit Port(std::shared_ptr<UnitOutput> unit) : unit_(std::move(unit)) {}
    bool Send(std::uint8_t status, std::uint8_t data1, std::uint8_t data2) override {
      std::lock_guard<std::mutex> guard(unit_->lock_);
      unit_->received_.push_back({status, data1, data2});
      return true;
    }

   private:
    std::shared_ptr<UnitOutput> unit_;
  };

  std::mutex lock_;
  std::vector<Message> received_;  // under lock_
};

std::string WindowTitle(HWND window) {
  wchar_t title[512] = {};
  GetWindowTextW(window, title, 512);
  return Windows_UTF_Converter::Utf16ToUtf8(title);
}

class StandaloneProgramOnWindows : public ::testing::Test {
 protected:
  void SetUp() override {
    SKIP_WHERE_THREADS_CANNOT_RUN_SIDE_BY_SIDE();  // the program runs an audio thread
    // The build folder is the working folder; each test starts with an empty settings folder.
    const std::filesystem::path folder = std::filesystem::current_path() / "standalone-settings";
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    folder_ = folder.generic_string();
  }
  void TearDown() override { program_.reset(); }

  // A program as main() makes it, on the unit's input double, started with its window open.
  void Launch(const std::vector<std::string>& words) {
    ProgramOptions options;
    std::string error;
    ASSERT_TRUE(ParseProgramOptions(words, &options, &error)) << error;
    program_ = std::make_unique<StandaloneProgram>(options, std::make_unique<UnitInput::List>(unitInput_), folder_);
    ASSERT_TRUE(program_->Start(&error)) << error;
    ASSERT_TRUE(program_->OpenWindow(&error)) << error;
  }
  // The last run's state, left in the settings folder as a run with Drive at this value leaves it.
  void LeaveSavedState(float drive) {
    StandaloneProgram earlier(ProgramOptions(), std::make_unique<UnitInput::List>(unitInput_), folder_);
    std::string error;
    ASSERT_TRUE(earlier.Start(&error)) << error;
    AEffect* effect = earlier.Host().Effect();
    effect->setParameter(effect, kDriveParam, drive);
    earlier.Finish();
  }
  // The plug-in's own output port on the unit's output double. The plug-in keeps its choice
  // in the settings folder here, not in the user's.
  void SendToTheUnitOutput() {
    MidiOutputChoice& output = Plugin().MidiOutput();
    output.LoadSettings(folder_);
    output.SetPortList(std::make_unique<UnitOutput::List>(unitOutput_));
    ASSERT_TRUE(output.ChoosePort(kUnit));
  }

  bool TurnUntil(const std::function<bool()>& condition) {
    return ::TurnUntil(*program_, condition, std::chrono::milliseconds(kDeadlineMs));
  }
  // Lets the audio thread run this many more blocks.
  bool TurnBlocks(long blocks) { return ::TurnBlocks(*program_, blocks, std::chrono::milliseconds(kDeadlineMs)); }

  QuenMarzelController& Plugin() { return *program_->Host().Controller(); }
  HWND TopWindow() { return static_cast<HWND>(program_->Window()->EditorParent()); }
  double Value(int param) { return LockedValue(Plugin(), param); }
  VOZSliderControl* SliderOf(int param) { return ::SliderOf(Plugin().Editor(), param); }

  std::string folder_;
  std::shared_ptr<UnitInput> unitInput_ = std::make_shared<UnitInput>();
  std::shared_ptr<UnitOutput> unitOutput_ = std::make_shared<UnitOutput>();
  std::unique_ptr<StandaloneProgram> program_;
};

TEST_F(StandaloneProgramOnWindows, StartsFromTheSavedStateWithTheEditorInATitledTopLevelWindow) {
  LeaveSavedState(1.0f);
  Launch({});
  EXPECT_EQ(Value(kDriveParam), 127.0) << "the last run's state";

  const HWND top = TopWindow();
  ASSERT_TRUE(IsWindow(top));
  EXPECT_EQ(GetAncestor(top, GA_ROOT), top) << "a top-level window";
  EXPECT_TRUE(IsWindowVisible(top));
  EXPECT_EQ(WindowTitle(top), kNoPortTitle);
  EXPECT_EQ(program_->Title(), kNoPortTitle);

  const HWND editor = static_cast<HWND>(Plugin().Editor()->NativeWindow());
  ASSERT_NE(editor, nullptr);
  EXPECT_EQ(GetParent(editor), top);
  EXPECT_TRUE(IsWindowVisible(editor));
  RECT inside = {}, editorArea = {};
  GetClientRect(top, &inside);
  GetClientRect(editor, &editorArea);
  EXPECT_EQ(inside.right, editorArea.right) << "the window fits the editor";
  EXPECT_EQ(inside.bottom, editorArea.bottom);
}

TEST_F(StandaloneProgramOnWindows, FollowingTheUnitMovesTheSliderAndSendsNothingBack) {
  Launch({"--in", kUnit});
  EXPECT_EQ(program_->Host().Input().Chosen(), kUnit);
  SendToTheUnitOutput();
  Plugin().MidiOutput().SetFollowUnit(true);
  const std::string title = std::string("MIDI out: ") + kUnit + " - QUEN Marzel Controller";
  EXPECT_TRUE(TurnUntil([&] { return WindowTitle(TopWindow()) == title; })) << WindowTitle(TopWindow());
  ASSERT_TRUE(TurnBlocks(5));

  const int drive = Plugin().HandlerAt(kDriveParam)->CCNumber();
  const std::size_t before = unitOutput_->Received().size();
  ASSERT_TRUE(unitInput_->Play(0xB0, static_cast<std::uint8_t>(drive), 100));  // the unit's channel, 1
  EXPECT_TRUE(TurnUntil([&] { return Value(kDriveParam) == 100.0; })) << Value(kDriveParam);
  VOZSliderControl* slider = SliderOf(kDriveParam);
  ASSERT_NE(slider, nullptr);
  EXPECT_TRUE(TurnUntil([&] { return slider->Value() == Plugin().GetParam(kDriveParam)->NormalizedValue(100.0); }))
      << slider->Value();
  ASSERT_TRUE(TurnBlocks(10));
  EXPECT_EQ(unitOutput_->Received().size(), before) << "nothing goes back to the unit";

  // The same port does get what the user changes: the silence above was no dead port.
  AEffect* effect = Plugin().Effect();
  effect->setParameter(effect, kDriveParam, 1.0f);
  const UnitOutput::Message top = {0xB0, static_cast<std::uint8_t>(drive), 127};
  EXPECT_TRUE(TurnUntil([&] {
    const std::vector<UnitOutput::Message> sent = unitOutput_->Received();
    return sent.size() > before && sent.back() == top;
  }));
}

TEST_F(StandaloneProgramOnWindows, ClosingTheWindowEndsTheLoopAndTheStateIsKept) {
  Launch({});
  AEffect* effect = Plugin().Effect();
  effect->setParameter(effect, kDriveParam, 1.0f);
  const HWND top = TopWindow();
  ASSERT_TRUE(PostMessageW(top, WM_CLOSE, 0, 0));
  const auto limit = std::chrono::steady_clock::now() + std::chrono::milliseconds(kDeadlineMs);
  bool ended = false;
  while (!ended && std::chrono::steady_clock::now() < limit) ended = !program_->Turn(2);
  ASSERT_TRUE(ended) << "the window loop goes on after WM_CLOSE";
  EXPECT_TRUE(IsWindow(top)) << "the window stays until the editor is closed";
  program_->Finish();
  EXPECT_FALSE(IsWindow(top));
  program_.reset();

  StandaloneProgram next(ProgramOptions(), std::make_unique<UnitInput::List>(unitInput_), folder_);
  std::string error;
  ASSERT_TRUE(next.Start(&error)) << error;
  EXPECT_EQ(LockedValue(*next.Host().Controller(), kDriveParam), 127.0) << "the state saved on exit";
}

}  // namespace
#endif
