// The names that the device reports print: the kind of device, the drawing backend, and the
// graphics formats that they walk (the drawing interface's texture formats, its vertex attribute
// formats and the uses a format may have).
#pragma once

#include <cstdint>
#include <string_view>
#include <utility>

#include "core/text/enum_names.h"
#include "engine/device/device.h"
#include "engine/gfx/device.h"

// Name table for the device kind, which `GameSystemInfo` prints on its DeviceType line. A
// specialisation has to be seen before the first use that would instantiate `EnumNames` for the
// type, so code that prints these enums includes this header.
template <>
struct EnumNames<velk::DeviceType> {
  static constexpr std::string_view kType = "DeviceType";
  // The array takes its length from its rows. A new enumerator does not appear here by itself, and
  // the compiler does not report the gap.
  static constexpr std::pair<velk::DeviceType, std::string_view> kMembers[] = {
      {velk::DeviceType::Unknown, "Unknown"},
      {velk::DeviceType::Handheld, "Handheld"},
      {velk::DeviceType::Console, "Console"},
      {velk::DeviceType::Desktop, "Desktop"},
  };
};

// `Null` is also what the device summary prints when no graphics device exists at all.
template <>
struct EnumNames<velk::GraphicsBackend> {
  static constexpr std::string_view kType = "GraphicsBackend";
  static constexpr std::pair<velk::GraphicsBackend, std::string_view> kMembers[] = {
      {velk::GraphicsBackend::Null, "Null"},
      {velk::GraphicsBackend::OpenGLES, "OpenGLES"},
  };
};

template <>
struct EnumNames<velk::TextureFormat> {
  static constexpr std::string_view kType = "TextureFormat";
  // The numbers are bits per channel and F marks floating point. R11G11B10F therefore packs three
  // channels into 11 + 11 + 10 = 32 bits, as much as RGBA8 takes for four.
  static constexpr std::pair<velk::TextureFormat, std::string_view> kMembers[] = {
      {velk::TextureFormat::RGBA8, "RGBA8"},
      {velk::TextureFormat::R8, "R8"},
      {velk::TextureFormat::RG8, "RG8"},
      {velk::TextureFormat::RGBA16F, "RGBA16F"},
      {velk::TextureFormat::RGBA32F, "RGBA32F"},
      {velk::TextureFormat::R11G11B10F, "R11G11B10F"},
      {velk::TextureFormat::R32F, "R32F"},
      {velk::TextureFormat::Depth16, "Depth16"},
      {velk::TextureFormat::Depth24, "Depth24"},
      {velk::TextureFormat::Depth24Stencil8, "Depth24Stencil8"},
  };
};

/// The vertex attribute formats of the drawing interface.
enum class VertexAttributeFormat : uint8_t {
  // The values run from 0 here to 11 at `SInt32`, with no gaps.
  Float32,
  Float16,
  // Norm formats hold integers that are read as fractions: a `UNorm8` of 255 reads as 1.0, while
  // `SNorm8` covers -1 to 1.
  UNorm8,
  SNorm8,
  UNorm16,
  SNorm16,
  // From here on the integers keep their value, so a `UInt8` of 255 stays 255.
  UInt8,
  SInt8,
  UInt16,
  SInt16,
  UInt32,
  SInt32,
};

template <>
struct EnumNames<VertexAttributeFormat> {
  static constexpr std::string_view kType = "VertexAttributeFormat";
  // Rows follow the order of the enum, which keeps a missing one easy to spot.
  static constexpr std::pair<VertexAttributeFormat, std::string_view> kMembers[] = {
      {VertexAttributeFormat::Float32, "Float32"}, {VertexAttributeFormat::Float16, "Float16"},
      {VertexAttributeFormat::UNorm8, "UNorm8"},   {VertexAttributeFormat::SNorm8, "SNorm8"},
      {VertexAttributeFormat::UNorm16, "UNorm16"}, {VertexAttributeFormat::SNorm16, "SNorm16"},
      {VertexAttributeFormat::UInt8, "UInt8"},     {VertexAttributeFormat::SInt8, "SInt8"},
      {VertexAttributeFormat::UInt16, "UInt16"},   {VertexAttributeFormat::SInt16, "SInt16"},
      {VertexAttributeFormat::UInt32, "UInt32"},   {VertexAttributeFormat::SInt32, "SInt32"},
  };
};

/// What a format may be used for.
enum class FormatUsage : uint8_t { Sample, Render };

// The two usages are plain values, 0 and 1, not bit flags, so they cannot be combined in one
// variable; code that needs both has to ask about each in turn.
template <>
struct EnumNames<FormatUsage> {
  static constexpr std::string_view kType = "FormatUsage";
  static constexpr std::pair<FormatUsage, std::string_view> kMembers[] = {
      {FormatUsage::Sample, "Sample"}, {FormatUsage::Render, "Render"}};
};
