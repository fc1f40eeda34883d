// Growable byte buffer for serialised state: little-endian int32, doubles and
// length-prefixed texts appended at the end, read back at a position the caller keeps.
#pragma once

#include <cstdint>

class IStateChunk {
 public:
  static constexpr int kStateGranularity = 4096;
  static constexpr int kTextGranularity = 128;

  explicit IStateChunk(int granularity = kStateGranularity);
  ~IStateChunk();
  IStateChunk(const IStateChunk&) = delete;
  IStateChunk& operator=(const IStateChunk&) = delete;

  const std::uint8_t* Data() const { return data_; }
  std::uint8_t* Data() { return data_; }
  int Size() const { return length_; }
  int Capacity() const { return capacity_; }
  void Clear() { Resize(0); }

  // Sets the length to bytes (negative counts as 0). New bytes are zero when zeroFill is set.
  // On allocation failure nothing changes; callers detect it by the length.
  void Resize(int bytes, bool zeroFill = false);

  // Appends return false when the buffer could not grow.
  bool PutBytes(const void* bytes, int count);
  bool PutInt(std::int32_t value);
  bool PutDouble(double value);
  bool PutText(const char* text);  // int32 byte count, then the bytes without terminator

  // Reads return the position after the value, or -1 when it does not lie inside the data.
  // A read at -1 fails again, so chained reads need one test at the end.
  int GetBytes(void* bytes, int count, int position) const;
  int GetInt(std::int32_t* value, int position) const;
  int GetDouble(double* value, int position) const;

 private:
  std::uint8_t* data_ = nullptr;
  int capacity_ = 0;
  int length_ = 0;
  int granularity_;
};
