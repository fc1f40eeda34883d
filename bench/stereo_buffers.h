// Two input and two output channels of float for the process benchmarks, out of place, in one
// 64-byte aligned block, with the baseline they are measured against: the same two channels
// copied with memcpy. Each channel starts 1 KiB further on, modulo 4 KiB, than the one before:
// an output sharing an input's address bits below 4 KiB makes the processor hold the copy's
// loads behind its stores, so every copy (the baseline's and the plug-in's alike) runs slower,
// which would flatter the ratio.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace bench_audio {
class StereoBuffers {
 public:
  explicit StereoBuffers(std::size_t maxFrames) {
    constexpr std::size_t kFloatsPer4K = 1024;
    const std::size_t stride = (maxFrames + kFloatsPer4K - 1) / kFloatsPer4K * kFloatsPer4K + kFloatsPer4K / 4;
    storage_.assign(stride * 4 + 16, 0.0f);
    float* base = storage_.data();
    while (reinterpret_cast<std::uintptr_t>(base) % 64 != 0) ++base;
    for (int c = 0; c < 2; ++c) {
      in[c] = base + static_cast<std::size_t>(c) * stride;
      out[c] = base + static_cast<std::size_t>(2 + c) * stride;
      for (std::size_t i = 0; i < maxFrames; ++i) in[c][i] = c == 0 ? 0.25f : -0.5f;
    }
  }
  void CopyThrough(std::size_t frames) {
    for (int c = 0; c < 2; ++c) std::memcpy(out[c], in[c], sizeof(float) * frames);
  }

  float* in[2] = {};
  float* out[2] = {};

 private:
  std::vector<float> storage_;
};
}  // namespace bench_audio
