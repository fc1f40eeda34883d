/*
 * Keeps one realloc-managed block whose capacity runs ahead of its length, so that most small
 * appends need no new allocation. Every Put method ends in PutBytes, which grows the block through
 * Resize and learns of a failure from the length. Every Get method ends in GetBytes, which holds
 * the only bounds check. Numbers are taken apart and rebuilt by shifts, so the stored byte order
 * does not depend on the machine.
 */
#include "core/IStateChunk.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {
constexpr int kLargeGrowthStep = 4096;
constexpr int kMaxGrowthExtra = 4194304;
constexpr int kAllocatorOverhead = 96;  // keeps large blocks just under whole pages
}  // namespace

IStateChunk::IStateChunk(int granularity) : granularity_(granularity > 0 ? granularity : 1) {}

IStateChunk::~IStateChunk() { std::free(data_); }

void IStateChunk::Resize(int bytes, bool zeroFill) {
  const int n = bytes < 0 ? 0 : bytes;
  if (n == length_ && n >= capacity_ / 2) return;

  // Shrinking waits until the length falls well below the capacity, so small changes do not
  // reallocate back and forth. With granularity 4096 and capacity 12192 the threshold is 1: only
  // length 0 gives the block up.
  int shrinkThreshold = 0;
  if (n < length_) {
    shrinkThreshold = std::max(1, std::min(capacity_ / 2, capacity_ - 4 * granularity_));
  }
  if (n > capacity_ || n < shrinkThreshold) {
    long long newCapacity = 0;
    if (n >= 1) {
      long long extra = std::max<long long>(n / 2, granularity_);
      if (granularity_ < kLargeGrowthStep) {
        newCapacity = n + extra;
      } else {
        extra = extra / kLargeGrowthStep * kLargeGrowthStep;
        extra = std::min<long long>(std::max<long long>(extra, kLargeGrowthStep), kMaxGrowthExtra);
        // From empty with granularity 4096, n = 10000 gives extra 5000, cut to 4096, and then
        // 14192 / 4096 = 3 pages less 96, a capacity of 12192.
        newCapacity = (n + kAllocatorOverhead + extra) / kLargeGrowthStep * kLargeGrowthStep - kAllocatorOverhead;
      }
    }
    if (newCapacity > 0x7fffffff) return;  // beyond what an int length can describe
    if (newCapacity == 0) {
      std::free(data_);
      data_ = nullptr;
      capacity_ = 0;
      length_ = 0;
      return;
    }
    void* grown = std::realloc(data_, static_cast<std::size_t>(newCapacity));
    // A failed realloc leaves the old block valid, so data_ is replaced only after this test.
    if (!grown) return;
    data_ = static_cast<std::uint8_t*>(grown);
    capacity_ = static_cast<int>(newCapacity);
  }
  if (zeroFill && n > length_) std::memset(data_ + length_, 0, static_cast<std::size_t>(n - length_));
  length_ = n;
}

bool IStateChunk::PutBytes(const void* bytes, int count) {
  if (count <= 0) return true;
  const int start = length_;
  // Written as a subtraction because start + count could itself overflow an int.
  if (count > 0x7fffffff - start) return false;
  Resize(start + count);
  if (length_ != start + count) return false;
  // A null source with a positive count appends zeros.
  if (bytes) {
    std::memcpy(data_ + start, bytes, static_cast<std::size_t>(count));
  } else {
    std::memset(data_ + start, 0, static_cast<std::size_t>(count));
  }
  return true;
}

bool IStateChunk::PutInt(std::int32_t value) {
  const std::uint32_t u = static_cast<std::uint32_t>(value);
  const std::uint8_t bytes[4] = {static_cast<std::uint8_t>(u), static_cast<std::uint8_t>(u >> 8),
                                 static_cast<std::uint8_t>(u >> 16), static_cast<std::uint8_t>(u >> 24)};
  return PutBytes(bytes, 4);
}

bool IStateChunk::PutDouble(double value) {
  std::uint64_t bits;
  std::memcpy(&bits, &value, 8);
  std::uint8_t bytes[8];
  for (int i = 0; i < 8; ++i) bytes[i] = static_cast<std::uint8_t>(bits >> (8 * i));
  return PutBytes(bytes, 8);
}

bool IStateChunk::PutText(const char* text) {
  const int length = text ? static_cast<int>(std::strlen(text)) : 0;
  return PutInt(length) && PutBytes(text, length);
}

int IStateChunk::GetBytes(void* bytes, int count, int position) const {
  // Comparing with the bytes left avoids overflow in position + count; a zero-byte read at the
  // very end succeeds.
  if (position < 0 || count < 0 || count > length_ - position) return -1;
  if (count > 0) std::memcpy(bytes, data_ + position, static_cast<std::size_t>(count));
  return position + count;
}

int IStateChunk::GetInt(std::int32_t* value, int position) const {
  std::uint8_t bytes[4];
  const int next = GetBytes(bytes, 4, position);
  if (next < 0) return -1;
  *value = static_cast<std::int32_t>(static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8 |
                                     static_cast<std::uint32_t>(bytes[2]) << 16 |
                                     static_cast<std::uint32_t>(bytes[3]) << 24);
  return next;
}

int IStateChunk::GetDouble(double* value, int position) const {
  std::uint8_t bytes[8];
  const int next = GetBytes(bytes, 8, position);
  if (next < 0) return -1;
  std::uint64_t bits = 0;
  for (int i = 7; i >= 0; --i) bits = bits << 8 | bytes[i];
  std::memcpy(value, &bits, 8);
  return next;
}
