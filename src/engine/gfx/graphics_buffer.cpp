/*
 * Backs a shader-visible buffer with two GPU allocations, the data itself and a separate 32-bit
 * counter. Both are created lazily: uploads, readbacks, counter access and handle getters all go
 * through Make, which also rebuilds them when the device epoch has changed. A rebuild starts from
 * zeros, so earlier contents have to be uploaded again. Releasing is final, because Make throws
 * from then on.
 */
#include "engine/gfx/graphics_buffer.h"

#include <cstring>

#include "engine/base/error.h"

namespace velk {

GraphicsBuffer::GraphicsBuffer(uint32_t target, int count, int stride)
    : _target(target), _count(count), _stride(stride) {
  // The stride must be a multiple of 4, so 12 passes and 6 throws.
  if (count <= 0 || stride <= 0 || stride % 4 != 0) {
    throw ArgumentError(fmt::format("buffer of {} elements of {} bytes", count, stride));
  }
  // The product is taken in 64 bits because 65536 elements of 65536 bytes would overflow an int.
  // Exactly 2^30 bytes is still accepted.
  if (int64_t{count} * stride > (int64_t{1} << 30)) throw ArgumentError("buffer too large");
}

GraphicsBuffer::~GraphicsBuffer() { ReleaseGpu(); }

void GraphicsBuffer::OnDestroy() {
  ReleaseGpu();
  Object::OnDestroy();
}

void GraphicsBuffer::Make() {
  if (_released || !IsAlive()) throw StateError("buffer was released");
  auto& device = GraphicsDevice::Get();
  if (_buffer && _epoch == GraphicsDevice::CurrentEpoch()) return;
  _epoch = GraphicsDevice::CurrentEpoch();
  // The first matching flag wins, so Vertex combined with IndirectArguments gives an indirect
  // buffer, while Structured with Append falls through to Storage.
  GpuBufferKind kind = (_target & IndirectArguments) ? GpuBufferKind::IndirectArguments
                       : (_target & Vertex)          ? GpuBufferKind::Vertex
                       : (_target & Index)           ? GpuBufferKind::Index
                                                     : GpuBufferKind::Storage;
  size_t bytes = static_cast<size_t>(_count) * _stride;
  std::vector<uint8_t> zeros(bytes);
  _buffer = device.CreateBuffer(kind, bytes, zeros.data());
  uint32_t zero = 0;
  _counter = device.CreateBuffer(GpuBufferKind::Storage, sizeof(zero), &zero);
}

void GraphicsBuffer::SetData(std::span<const uint8_t> bytes, size_t offset) {
  Make();
  if (offset + bytes.size() > static_cast<size_t>(_count) * _stride) {
    throw IndexError("buffer data past its end");
  }
  GraphicsDevice::Get().UpdateBuffer(_buffer, offset, bytes.size(), bytes.data());
}

void GraphicsBuffer::SetData(std::span<const std::byte> bytes, size_t offset) {
  SetData(std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), offset);
}

std::vector<uint8_t> GraphicsBuffer::GetData(size_t offset, size_t bytes) const {
  auto* self = const_cast<GraphicsBuffer*>(this);
  self->Make();
  size_t total = static_cast<size_t>(_count) * _stride;
  // Zero bytes means everything from the offset on: with 64 bytes in total, offset 16 reads 48. An
  // offset equal to the total gives an empty result without a GPU read.
  if (bytes == 0 && offset <= total) bytes = total - offset;
  if (offset + bytes > total) throw IndexError("buffer read past its end");
  std::vector<uint8_t> out(bytes);
  if (bytes) GraphicsDevice::Get().ReadBuffer(_buffer, offset, bytes, out.data());
  return out;
}

void GraphicsBuffer::SetCounterValue(uint32_t value) {
  Make();
  GraphicsDevice::Get().UpdateBuffer(_counter, 0, sizeof(value), &value);
}

uint32_t GraphicsBuffer::GetCounterValue() const {
  auto* self = const_cast<GraphicsBuffer*>(this);
  self->Make();
  uint32_t value = 0;
  GraphicsDevice::Get().ReadBuffer(_counter, 0, sizeof(value), &value);
  return value;
}

void GraphicsBuffer::CopyCount(GraphicsBuffer* source, GraphicsBuffer* destination,
                               uint32_t offset) {
  if (IsNull(source) || IsNull(destination)) throw NullReferenceError("CopyCount of a null buffer");
  GraphicsDevice::Get().CopyBuffer(source->GpuCounter(), 0, destination->GpuBuffer(), offset,
                                   sizeof(uint32_t));
}

void GraphicsBuffer::ReleaseGpu() {
  auto* device = GraphicsDevice::Current();
  // Handles from another epoch are forgotten rather than destroyed, since they do not belong to
  // the current device state. Zeroing them below makes a second call harmless, as when the
  // destructor follows OnDestroy.
  if (device && _epoch == GraphicsDevice::CurrentEpoch()) {
    if (_buffer) device->DestroyBuffer(_buffer);
    if (_counter) device->DestroyBuffer(_counter);
  }
  _buffer = 0;
  _counter = 0;
  _released = true;
}

GpuHandle GraphicsBuffer::GpuBuffer() {
  Make();
  return _buffer;
}

GpuHandle GraphicsBuffer::GpuCounter() {
  Make();
  return _counter;
}

}  // namespace velk
