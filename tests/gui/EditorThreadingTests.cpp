// Guards the editor against a host that automates parameters on its own thread while the
// window thread ticks and paints (run it under ThreadSanitizer with -DQMC_TSAN=ON).
#include <atomic>
#include <thread>

#include "gui/EditorFixture.h"
#include "gui/EditorTimerPace.h"
#include "core/IEffectParam.h"

namespace {

class EditorThreading : public EditorFixture {};

TEST_F(EditorThreading, HostAutomationWhileTheWindowTicks) {
  OpenEditor();
  std::atomic<bool> done{false};
  std::thread automation([&] {
    for (int i = 0; i < 2000; ++i) {
      float v = static_cast<float>(i % 128) / 127.0f;
      host_.SetParameter(6, v);
      host_.SetParameter(4, v);
      host_.SetParameter(0, 1.0f - v);
    }
    host_.SetParameter(6, 1.0f);
    done = true;
  });
  int ticks = 0;
  while (!done || ticks < 50) {
    Tick();
    ++ticks;
  }
  automation.join();
  // Whatever the last change was, it is painted and the editor comes to rest: at the next
  // tick, or at the next slow one if the editor found nothing to do for a while meanwhile.
  QmcLayerAdvanceClock(EditorTimerPace::kIdlePeriodMs);
  Tick(3);
  VOZSliderControl* drive = SliderOf(6);
  EXPECT_EQ(drive->Value(), 1.0);
  EXPECT_FALSE(drive->IsDirty());
  EXPECT_EQ(PixelAt(drive->HandleLeft() + 5, drive->Bounds().top + 5), 0x000000u);
}

}  // namespace
