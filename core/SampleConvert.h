// Block conversions between the host's single-precision samples and our double-precision
// buffers. Written four samples per step over non-overlapping buffers, so the compiler turns
// each step into vector instructions even at moderate optimisation levels.
#pragma once

inline void FloatToDouble(const float* __restrict source, double* __restrict destination, int frames) {
  int i = 0;
  for (; i + 4 <= frames; i += 4) {
    destination[i] = source[i];
    destination[i + 1] = source[i + 1];
    destination[i + 2] = source[i + 2];
    destination[i + 3] = source[i + 3];
  }
  for (; i < frames; ++i) destination[i] = source[i];
}

inline void DoubleToFloat(const double* __restrict source, float* __restrict destination, int frames) {
  int i = 0;
  for (; i + 4 <= frames; i += 4) {
    destination[i] = static_cast<float>(source[i]);
    destination[i + 1] = static_cast<float>(source[i + 1]);
    destination[i + 2] = static_cast<float>(source[i + 2]);
    destination[i + 3] = static_cast<float>(source[i + 3]);
  }
  for (; i < frames; ++i) destination[i] = static_cast<float>(source[i]);
}

inline void AddDoubleToFloat(const double* __restrict source, float* __restrict destination, int frames) {
  int i = 0;
  for (; i + 4 <= frames; i += 4) {
    destination[i] += static_cast<float>(source[i]);
    destination[i + 1] += static_cast<float>(source[i + 1]);
    destination[i + 2] += static_cast<float>(source[i + 2]);
    destination[i + 3] += static_cast<float>(source[i + 3]);
  }
  for (; i < frames; ++i) destination[i] += static_cast<float>(source[i]);
}
