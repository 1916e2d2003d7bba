// GPU buffers that shaders read and write: structured and append buffers (with a counter),
// indirect-draw arguments, raw vertex and index data. Owned by whoever made them; `ReleaseGpu` or
// destruction frees the GPU side.
#pragma once

#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

#include "engine/base/object.h"
#include "engine/gfx/device.h"
#include "engine/reflect/macros.h"

namespace velk {

class VELK_REFLECT GraphicsBuffer : public Object {
 public:
  /// What the buffer is for; flags may be combined.
  enum Target : uint32_t {
    Vertex = 1,
    Index = 2,
    CopySource = 4,
    CopyDestination = 8,
    Structured = 16,
    Raw = 32,
    Append = 64,
    Counter = 128,
    IndirectArguments = 256,
    Constant = 512,
  };

  /// `count` elements of `stride` bytes. Throws `ArgumentError` for a zero or oversized buffer.
  GraphicsBuffer(uint32_t target, int count, int stride);
  ~GraphicsBuffer() override;

  uint32_t GetTarget() const { return _target; }
  int Count() const { return _count; }
  int Stride() const { return _stride; }
  bool IsValid() const { return IsAlive() && !_released; }

  /// Writes bytes at a byte offset; throws `IndexError` past the end.
  void SetData(std::span<const uint8_t> bytes, size_t offset = 0);
  template <class T>
  void SetData(std::span<const T> values, size_t firstElement = 0) {
    SetData(std::as_bytes(values), firstElement * _stride);
  }
  void SetData(std::span<const std::byte> bytes, size_t offset);
  /// Reads bytes back from the GPU.
  std::vector<uint8_t> GetData(size_t offset = 0, size_t bytes = 0) const;
  template <class T>
  std::vector<T> GetDataAs() const {
    auto bytes = GetData();
    std::vector<T> values(bytes.size() / sizeof(T));
    std::memcpy(values.data(), bytes.data(), values.size() * sizeof(T));
    return values;
  }
  /// The hidden counter of an append or counter buffer.
  void SetCounterValue(uint32_t value);
  uint32_t GetCounterValue() const;
  /// Copies the counter of `source` as a 32-bit value into `destination` at a byte offset.
  static void CopyCount(GraphicsBuffer* source, GraphicsBuffer* destination, uint32_t offset);

  void ReleaseGpu();

  VELK_NATIVE GpuHandle GpuBuffer();
  VELK_NATIVE GpuHandle GpuCounter();

 protected:
  void OnDestroy() override;

 private:
  void Make();
  uint32_t _target;
  int _count;
  int _stride;
  bool _released = false;
  uint32_t _epoch = 0;
  GpuHandle _buffer = 0;
  GpuHandle _counter = 0;
};

}  // namespace velk
