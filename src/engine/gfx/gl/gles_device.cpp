// The OpenGL ES 3.1 backend. One vertex array object carries every draw's streams; state is
// cached so that repeated draws with equal state cost no driver calls.
#include <epoxy/gl.h>

#include <cmath>
#include <cstring>
#include <unordered_map>

#include "engine/base/error.h"
#include "engine/base/log.h"
#include "engine/gfx/device.h"
#include "engine/gfx/gl/gl_context.h"

namespace velk {
namespace {

// The sized format that storage is allocated with, then the layout and type of the pixels a caller
// uploads.
struct GlFormat {
  GLenum internal;
  GLenum format;
  GLenum type;
};

// Float formats take GL_FLOAT texels, so an RGBA16F upload passes 32-bit floats and the driver
// narrows them. The return after the switch catches a value outside the enum.
GlFormat FormatOf(TextureFormat format) {
  switch (format) {
    case TextureFormat::RGBA8:
      return {GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE};
    case TextureFormat::R8:
      return {GL_R8, GL_RED, GL_UNSIGNED_BYTE};
    case TextureFormat::RG8:
      return {GL_RG8, GL_RG, GL_UNSIGNED_BYTE};
    case TextureFormat::RGBA16F:
      return {GL_RGBA16F, GL_RGBA, GL_FLOAT};
    case TextureFormat::RGBA32F:
      return {GL_RGBA32F, GL_RGBA, GL_FLOAT};
    case TextureFormat::R11G11B10F:
      return {GL_R11F_G11F_B10F, GL_RGB, GL_FLOAT};
    case TextureFormat::R32F:
      return {GL_R32F, GL_RED, GL_FLOAT};
    case TextureFormat::Depth16:
      return {GL_DEPTH_COMPONENT16, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT};
    case TextureFormat::Depth24:
      return {GL_DEPTH_COMPONENT24, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT};
    case TextureFormat::Depth24Stencil8:
      return {GL_DEPTH24_STENCIL8, GL_DEPTH_STENCIL, GL_UNSIGNED_INT_24_8};
  }
  return {GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE};
}

// Tells ReadPixels which targets have to be read as floats and converted.
bool IsFloatFormat(TextureFormat format) {
  return format == TextureFormat::RGBA16F || format == TextureFormat::RGBA32F ||
         format == TextureFormat::R11G11B10F || format == TextureFormat::R32F;
}

GLenum GlBlend(BlendFactor factor) {
  switch (factor) {
    case BlendFactor::Zero:
      return GL_ZERO;
    case BlendFactor::One:
      return GL_ONE;
    case BlendFactor::DstColor:
      return GL_DST_COLOR;
    case BlendFactor::SrcColor:
      return GL_SRC_COLOR;
    case BlendFactor::OneMinusDstColor:
      return GL_ONE_MINUS_DST_COLOR;
    case BlendFactor::SrcAlpha:
      return GL_SRC_ALPHA;
    case BlendFactor::OneMinusSrcColor:
      return GL_ONE_MINUS_SRC_COLOR;
    case BlendFactor::DstAlpha:
      return GL_DST_ALPHA;
    case BlendFactor::OneMinusDstAlpha:
      return GL_ONE_MINUS_DST_ALPHA;
    case BlendFactor::SrcAlphaSaturate:
      return GL_SRC_ALPHA_SATURATE;
    case BlendFactor::OneMinusSrcAlpha:
      return GL_ONE_MINUS_SRC_ALPHA;
  }
  return GL_ONE;
}

GLenum GlCompare(CompareFunction function) {
  switch (function) {
    case CompareFunction::Never:
      return GL_NEVER;
    case CompareFunction::Less:
      return GL_LESS;
    case CompareFunction::Equal:
      return GL_EQUAL;
    case CompareFunction::LessEqual:
      return GL_LEQUAL;
    case CompareFunction::Greater:
      return GL_GREATER;
    case CompareFunction::NotEqual:
      return GL_NOTEQUAL;
    case CompareFunction::GreaterEqual:
      return GL_GEQUAL;
    // Always lands here. Disabled would too, but ApplyState deals with it before asking for a GL
    // function.
    default:
      return GL_ALWAYS;
  }
}

GLenum GlTopology(Topology topology) {
  switch (topology) {
    case Topology::Triangles:
      return GL_TRIANGLES;
    case Topology::Lines:
      return GL_LINES;
    case Topology::LineStrip:
      return GL_LINE_STRIP;
    case Topology::Points:
      return GL_POINTS;
    case Topology::TriangleStrip:
      return GL_TRIANGLE_STRIP;
  }
  return GL_TRIANGLES;
}

// Booleans count as Int because glUniform1iv may set them. A type without a case becomes Other,
// for which BindResources sets nothing.
ShaderDataType TypeOf(GLenum type) {
  switch (type) {
    case GL_FLOAT:
      return ShaderDataType::Float;
    case GL_FLOAT_VEC2:
      return ShaderDataType::Vec2;
    case GL_FLOAT_VEC3:
      return ShaderDataType::Vec3;
    case GL_FLOAT_VEC4:
      return ShaderDataType::Vec4;
    case GL_INT:
    case GL_BOOL:
      return ShaderDataType::Int;
    case GL_INT_VEC2:
      return ShaderDataType::IVec2;
    case GL_INT_VEC3:
      return ShaderDataType::IVec3;
    case GL_INT_VEC4:
      return ShaderDataType::IVec4;
    case GL_UNSIGNED_INT:
      return ShaderDataType::UInt;
    case GL_FLOAT_MAT3:
      return ShaderDataType::Mat3;
    case GL_FLOAT_MAT4:
      return ShaderDataType::Mat4;
    case GL_SAMPLER_2D:
      return ShaderDataType::Sampler2D;
    case GL_SAMPLER_2D_ARRAY:
      return ShaderDataType::Sampler2DArray;
    case GL_SAMPLER_2D_SHADOW:
      return ShaderDataType::Sampler2DShadow;
    default:
      return ShaderDataType::Other;
  }
}

// GL reports an array uniform by its first element, so "weights[0]" becomes "weights".
std::string StripArraySuffix(std::string name) {
  auto bracket = name.find('[');
  if (bracket != std::string::npos) name.resize(bracket);
  return name;
}

// Counts the levels down to 1x1. The highest set bit of width | height is that of the larger side,
// so 256x100 gives 356, which first shifts to zero at 9: nine levels, from 256 down to 1. A 1x1
// texture has one level.
int MipCount(int width, int height) {
  int levels = 1;
  while ((width | height) >> levels)
    ++levels;
  return levels;
}

// 32-bit FNV-1a. Clearing the top bit keeps the id from going negative and setting the lowest
// keeps it from being zero, so two hashes that differ in just those bits share an id.
int HashId(const std::string& text) {
  uint32_t hash = 2166136261u;
  for (unsigned char c : text)
    hash = (hash ^ c) * 16777619u;
  return static_cast<int>((hash & 0x7fffffff) | 1);
}

// Mirrors part of the GL state: the current target, the program, the render state and the enabled
// vertex streams. Setters skip the driver when the mirror already matches, so code that changes
// such state directly must put GL back or update the mirror, as CreateRenderTarget and Clear do.
// Handles are the GL object names themselves, and target 0 stands for the default surface. Calls
// must come from the thread on which the context is current.
class GlesDevice final : public GraphicsDevice {
 public:
  explicit GlesDevice(const GraphicsDeviceOptions& options)
      : _context(gl::GlContext::Create(options)) {
    // epoxy gives the version as ten times the major number plus the minor, so 30 is ES 3.0 and 31
    // is ES 3.1.
    if (epoxy_gl_version() < 30 || epoxy_is_desktop_gl()) {
      throw StateError("OpenGL ES 3 is not available");
    }
    _caps.vendor = reinterpret_cast<const char*>(glGetString(GL_VENDOR));
    _caps.renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    _caps.version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &_caps.maxTextureSize);
    glGetIntegerv(GL_MAX_VERTEX_ATTRIBS, &_caps.maxVertexAttributes);
    glGetIntegerv(GL_MAX_SAMPLES, &_caps.maxSamples);
    _caps.compute = epoxy_gl_version() >= 31;
    // ES 3.2 gives 50, ES 3.1 gives 45 and ES 3.0 gives 35.
    _caps.shaderLevel = epoxy_gl_version() >= 32 ? 50 : _caps.compute ? 45 : 35;
    _caps.floatTargets = epoxy_has_gl_extension("GL_EXT_color_buffer_float");
    if (epoxy_has_gl_extension("GL_EXT_texture_filter_anisotropic")) {
      glGetFloatv(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, &_maxAnisotropy);
    }
    // Runs after the driver queries, so that it works on the reported values. Later code such as
    // CreateMultisampleTarget reads the limits from `_caps`.
    ApplyCapabilityLimits(options, _caps);
    _caps.vendorId = HashId(_caps.vendor);
    _caps.deviceId = HashId(_caps.renderer);

    // Bound once and left bound. It stores the attribute layouts and the index buffer binding, so
    // those carry over from draw to draw.
    glGenVertexArrays(1, &_vao);
    glBindVertexArray(_vao);
    // For shadow samplers: a lookup returns the result of "reference <= stored depth". With linear
    // filtering the hardware can blend the results of neighbouring texels, which softens shadow
    // edges.
    glGenSamplers(1, &_compareSampler);
    glSamplerParameteri(_compareSampler, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glSamplerParameteri(_compareSampler, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glSamplerParameteri(_compareSampler, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glSamplerParameteri(_compareSampler, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glSamplerParameteri(_compareSampler, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glSamplerParameteri(_compareSampler, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    // For shaders that read depth as a plain number. ES does not filter depth linearly without a
    // comparison, so this sampler has to use nearest.
    glGenSamplers(1, &_rawDepthSampler);
    glSamplerParameteri(_rawDepthSampler, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glSamplerParameteri(_rawDepthSampler, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glSamplerParameteri(_rawDepthSampler, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glSamplerParameteri(_rawDepthSampler, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glSamplerParameteri(_rawDepthSampler, GL_TEXTURE_COMPARE_MODE, GL_NONE);
    // Clockwise triangles face front, the opposite of GL's default; ApplyState's culling builds on
    // this. The state set here is not recorded in `_state`, and the first ApplyState sets it all
    // again because `_stateValid` is still false.
    glFrontFace(GL_CW);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);

    // The size must be known before MakeOffscreenSurface, which allocates its storage from these
    // two fields.
    _context->DrawableSize(_width, _height);
    if (!_context->HasDefaultFramebuffer()) MakeOffscreenSurface();
    glBindFramebuffer(GL_FRAMEBUFFER, DefaultFramebuffer());
    _targets[0] = {TextureFormat::RGBA8, _width, _height};
    glViewport(0, 0, _width, _height);
  }

  // Members are destroyed after this body, so `_context` is still alive for the GL calls here.
  // glFinish waits until the driver has worked through them before the context goes.
  ~GlesDevice() override {
    ReleaseOffscreenSurface();
    glDeleteSamplers(1, &_compareSampler);
    glDeleteSamplers(1, &_rawDepthSampler);
    glDeleteVertexArrays(1, &_vao);
    glFinish();
  }

  GraphicsBackend Backend() const override { return GraphicsBackend::OpenGLES; }
  const GpuCapabilities& Capabilities() const override { return _caps; }

  // Goes through GL_COPY_WRITE_BUFFER, a binding point that draws do not use, so editing a buffer
  // leaves the vertex array's index buffer alone. The usage is just a hint to the driver: vertex
  // and index buffers are expected to change rarely, other kinds often.
  GpuHandle CreateBuffer(GpuBufferKind kind, size_t bytes, const void* data) override {
    GLuint buffer = 0;
    glGenBuffers(1, &buffer);
    glBindBuffer(GL_COPY_WRITE_BUFFER, buffer);
    glBufferData(GL_COPY_WRITE_BUFFER, static_cast<GLsizeiptr>(std::max<size_t>(bytes, 4)), data,
                 kind == GpuBufferKind::Vertex || kind == GpuBufferKind::Index ? GL_STATIC_DRAW
                                                                               : GL_DYNAMIC_DRAW);
    // Keeps the requested size, which CheckRange compares against.
    _bufferSizes[buffer] = bytes;
    return buffer;
  }
  void UpdateBuffer(GpuHandle buffer, size_t offset, size_t bytes, const void* data) override {
    CheckRange(buffer, offset, bytes);
    glBindBuffer(GL_COPY_WRITE_BUFFER, buffer);
    glBufferSubData(GL_COPY_WRITE_BUFFER, static_cast<GLintptr>(offset),
                    static_cast<GLsizeiptr>(bytes), data);
  }
  // The old contents of the range are given up, so the caller must write all of it. The span is
  // valid until UnmapBuffer, which has to come before a draw uses the buffer.
  std::span<std::byte> MapBuffer(GpuHandle buffer, size_t offset, size_t bytes) override {
    // GL refuses a mapping of length zero, so it is turned down here with a clearer error.
    if (bytes == 0) throw ArgumentError("empty buffer mapping");
    CheckRange(buffer, offset, bytes);
    glBindBuffer(GL_COPY_WRITE_BUFFER, buffer);
    // Not unsynchronised: a range rewritten within a frame may still be read by an earlier draw,
    // and the driver keeps what that draw reads.
    void* mapped = glMapBufferRange(GL_COPY_WRITE_BUFFER, static_cast<GLintptr>(offset),
                                    static_cast<GLsizeiptr>(bytes),
                                    GL_MAP_WRITE_BIT | GL_MAP_INVALIDATE_RANGE_BIT);
    if (!mapped) throw IoError("buffer could not be mapped for writing");
    return {static_cast<std::byte*>(mapped), bytes};
  }
  // False means that the driver lost the contents while they were mapped, and the caller has to
  // write them again.
  bool UnmapBuffer(GpuHandle buffer) override {
    glBindBuffer(GL_COPY_WRITE_BUFFER, buffer);
    return glUnmapBuffer(GL_COPY_WRITE_BUFFER) == GL_TRUE;
  }
  // Mapping for reading waits until the GPU has finished the commands that write this buffer, so a
  // read in mid-frame can stall.
  void ReadBuffer(GpuHandle buffer, size_t offset, size_t bytes, void* out) override {
    CheckRange(buffer, offset, bytes);
    glBindBuffer(GL_COPY_READ_BUFFER, buffer);
    void* mapped = glMapBufferRange(GL_COPY_READ_BUFFER, static_cast<GLintptr>(offset),
                                    static_cast<GLsizeiptr>(bytes), GL_MAP_READ_BIT);
    if (!mapped) throw IoError("buffer could not be mapped for reading");
    std::memcpy(out, mapped, bytes);
    glUnmapBuffer(GL_COPY_READ_BUFFER);
  }
  // Source and destination may be the same buffer, but GL rejects the copy if the two ranges
  // overlap.
  void CopyBuffer(GpuHandle src, size_t srcOffset, GpuHandle dst, size_t dstOffset,
                  size_t bytes) override {
    CheckRange(src, srcOffset, bytes);
    CheckRange(dst, dstOffset, bytes);
    glBindBuffer(GL_COPY_READ_BUFFER, src);
    glBindBuffer(GL_COPY_WRITE_BUFFER, dst);
    glCopyBufferSubData(GL_COPY_READ_BUFFER, GL_COPY_WRITE_BUFFER, static_cast<GLintptr>(srcOffset),
                        static_cast<GLintptr>(dstOffset), static_cast<GLsizeiptr>(bytes));
  }
  void DestroyBuffer(GpuHandle buffer) override {
    GLuint name = buffer;
    glDeleteBuffers(1, &name);
    _bufferSizes.erase(buffer);
  }

  // Allocates immutable storage: size, format and level count are fixed from here on, and another
  // size needs a new texture. Pixels come later through UploadTexture or by rendering.
  GpuHandle CreateTexture(const GpuTextureDesc& desc) override {
    GLuint texture = 0;
    glGenTextures(1, &texture);
    GLenum target =
        desc.dimension == TextureDimension::Tex2DArray ? GL_TEXTURE_2D_ARRAY : GL_TEXTURE_2D;
    // Texture edits use unit 0. That disturbs no draw, because BindResources binds a draw's
    // textures again each time.
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(target, texture);
    GlFormat format = FormatOf(desc.format);
    int levels = desc.mipmaps ? MipCount(desc.width, desc.height) : 1;
    if (target == GL_TEXTURE_2D_ARRAY) {
      glTexStorage3D(target, levels, format.internal, desc.width, desc.height, desc.layers);
    } else {
      glTexStorage2D(target, levels, format.internal, desc.width, desc.height);
    }
    // Must be entered before ApplySampling, which ignores textures missing from the map.
    _textures[texture] = {desc, target};
    ApplySampling(texture, desc.filter, desc.wrap);
    return texture;
  }
  // Replaces the whole of level 0; `layer` matters for array textures only. An unknown texture
  // throws `KeyError`.
  void UploadTexture(GpuHandle texture, int layer, const void* pixels) override {
    const auto& info = Texture(texture);
    GlFormat format = FormatOf(info.desc.format);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(info.target, texture);
    // Rows are tightly packed. With GL's default alignment of 4, an R8 row of 5 texels would be
    // read as 8 bytes and the image would shear.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    if (info.target == GL_TEXTURE_2D_ARRAY) {
      glTexSubImage3D(info.target, 0, 0, 0, layer, info.desc.width, info.desc.height, 1,
                      format.format, format.type, pixels);
    } else {
      glTexSubImage2D(info.target, 0, 0, 0, info.desc.width, info.desc.height, format.format,
                      format.type, pixels);
    }
    if (info.desc.mipmaps) glGenerateMipmap(info.target);
  }
  // Unlike UploadTexture, an unknown texture is ignored here.
  void SetTextureSampling(GpuHandle texture, FilterMode filter, TextureWrapMode wrap) override {
    ApplySampling(texture, filter, wrap);
  }
  void DestroyTexture(GpuHandle texture) override {
    GLuint name = texture;
    glDeleteTextures(1, &name);
    _textures.erase(texture);
  }

  // Builds a framebuffer over existing textures, which it does not own; DestroyRenderTarget leaves
  // them alive. Either handle may be 0, but with neither the framebuffer is incomplete and this
  // throws.
  GpuHandle CreateRenderTarget(GpuHandle color, int colorLayer, GpuHandle depth) override {
    GLuint framebuffer = 0;
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    TargetInfo target;
    // Rendering goes to level 0, while the texture quality may have moved sampling to a smaller
    // level. Marking the texture and applying its sampling again brings the base level back to 0,
    // so shaders read what was drawn.
    if (color && !Texture(color).renderTarget) {
      _textures[color].renderTarget = true;
      ApplySampling(color, Texture(color).desc.filter, Texture(color).desc.wrap);
    }
    if (color) {
      const auto& info = Texture(color);
      if (info.target == GL_TEXTURE_2D_ARRAY) {
        glFramebufferTextureLayer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, color, 0, colorLayer);
      } else {
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, color, 0);
      }
      target = {info.desc.format, info.desc.width, info.desc.height, true};
    } else {
      // A depth-only target has no colour to write or read. These settings belong to the bound
      // framebuffer, so other targets keep their colour output.
      GLenum none = GL_NONE;
      glDrawBuffers(1, &none);
      glReadBuffer(GL_NONE);
    }
    if (depth) {
      const auto& info = Texture(depth);
      // The attachment point has to match the format: a packed depth and stencil texture serves
      // both tests, a pure depth format only the depth test.
      GLenum attachment = info.desc.format == TextureFormat::Depth24Stencil8
                              ? GL_DEPTH_STENCIL_ATTACHMENT
                              : GL_DEPTH_ATTACHMENT;
      glFramebufferTexture2D(GL_FRAMEBUFFER, attachment, GL_TEXTURE_2D, depth, 0);
      // With a colour texture, its format and size describe the target; depth fills in only when
      // there is none.
      if (!color) target = {info.desc.format, info.desc.width, info.desc.height, false};
    }
    GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    // SetRenderTarget skips a target equal to `_target`, so GL must be back on that framebuffer
    // before this method returns or throws. Otherwise later draws would land in the new one.
    glBindFramebuffer(GL_FRAMEBUFFER, Framebuffer(_target));
    if (status != GL_FRAMEBUFFER_COMPLETE) {
      glDeleteFramebuffers(1, &framebuffer);
      throw StateError(fmt::format("render target is incomplete (0x{:x})", status));
    }
    _targets[framebuffer] = target;
    return framebuffer;
  }
  void DestroyRenderTarget(GpuHandle target) override {
    // The default surface belongs to the device and cannot be destroyed through its handle.
    if (target == 0) return;
    // Deleting the bound framebuffer would make GL fall back to framebuffer 0, which is not the
    // device's surface in an offscreen context. Switching first keeps `_target` and GL in step.
    if (_target == target) SetRenderTarget(0);
    GLuint name = target;
    glDeleteFramebuffers(1, &name);
    if (auto it = _targets.find(target); it != _targets.end()) {
      // GL ignores zeros here, so targets over textures, whose two names are 0, need no case of
      // their own.
      glDeleteRenderbuffers(2, it->second.renderbuffers);
    }
    _targets.erase(target);
  }

  GpuHandle CreateMultisampleTarget(TextureFormat color, bool depth, int width, int height,
                                    int samples) override {
    // With a limit of 4, a request for 8 gets 4 and a request for 0 gets 1. The inner max keeps
    // the upper bound from falling below the lower one, which std::clamp does not allow.
    samples = std::clamp(samples, 1, std::max(1, _caps.maxSamples));
    TargetInfo target{color, width, height, true};
    // Without depth the second name stays 0, which the deletions later skip.
    glGenRenderbuffers(depth ? 2 : 1, target.renderbuffers);
    glBindRenderbuffer(GL_RENDERBUFFER, target.renderbuffers[0]);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, FormatOf(color).internal, width,
                                     height);
    GLuint framebuffer = 0;
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER,
                              target.renderbuffers[0]);
    if (depth) {
      glBindRenderbuffer(GL_RENDERBUFFER, target.renderbuffers[1]);
      glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH24_STENCIL8, width,
                                       height);
      glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                                target.renderbuffers[1]);
    }
    GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    glBindFramebuffer(GL_FRAMEBUFFER, Framebuffer(_target));
    if (status != GL_FRAMEBUFFER_COMPLETE) {
      glDeleteFramebuffers(1, &framebuffer);
      glDeleteRenderbuffers(2, target.renderbuffers);
      throw StateError(fmt::format("multisampled target is incomplete (0x{:x})", status));
    }
    _targets[framebuffer] = target;
    return framebuffer;
  }

  // Averages the samples into the single-sampled target. The blit is clipped only while the
  // scissor test is on, and that is the case just inside Clear, so the last viewport does not cut
  // it.
  void ResolveTarget(GpuHandle multisampled, GpuHandle resolved, int width, int height) override {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, Framebuffer(multisampled));
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, Framebuffer(resolved));
    glBlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, Framebuffer(_target));
  }

  // Returns 0 on failure and adds the compiler's or linker's log to `error`, which is not cleared
  // first. `info` is reset in either case and filled only for a linked program.
  GpuHandle CreateProgram(const GpuProgramSource& source, GpuProgramInfo& info,
                          std::string& error) override {
    info = {};
    GLuint program = glCreateProgram();
    std::vector<GLuint> shaders;
    auto compile = [&](GLenum stage, const std::string& text) {
      GLuint shader = glCreateShader(stage);
      const char* code = text.c_str();
      glShaderSource(shader, 1, &code, nullptr);
      glCompileShader(shader);
      GLint ok = 0;
      glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
      if (!ok) {
        error += ShaderLog(shader);
        glDeleteShader(shader);
        return false;
      }
      glAttachShader(program, shader);
      shaders.push_back(shader);
      return true;
    };
    // Compute source takes precedence over the other two. If the vertex stage fails, the fragment
    // stage is not compiled, so the log covers the first failing stage.
    bool compiled = source.compute.empty() ? compile(GL_VERTEX_SHADER, source.vertex) &&
                                                 compile(GL_FRAGMENT_SHADER, source.fragment)
                                           : compile(GL_COMPUTE_SHADER, source.compute);
    GLint linked = 0;
    if (compiled) {
      glLinkProgram(program);
      glGetProgramiv(program, GL_LINK_STATUS, &linked);
      if (!linked) error += ProgramLog(program);
    }
    // A linked program no longer needs its shader objects. Detaching them lets the deletion take
    // effect at once, and after a failure the same loop removes the stages that did compile.
    for (GLuint shader : shaders) {
      glDetachShader(program, shader);
      glDeleteShader(shader);
    }
    if (!linked) {
      glDeleteProgram(program);
      return 0;
    }
    Reflect(program, !source.compute.empty(), info);
    return program;
  }
  void DestroyProgram(GpuHandle program) override {
    // GL may give the name to a later program. With the old value cached, UseProgram would take
    // that one for current and skip binding it.
    if (_program == program) _program = 0;
    glDeleteProgram(program);
  }

  void SetRenderTarget(GpuHandle target) override {
    if (target == _target) return;
    ++_stats.targetSwitches;
    _target = target;
    glBindFramebuffer(GL_FRAMEBUFFER, Framebuffer(target));
  }
  // The scissor rectangle is only stored here; Clear switches the test on to limit itself to the
  // viewport.
  void SetViewport(const RectInt& rect) override {
    glViewport(rect.x, rect.y, rect.width, rect.height);
    glScissor(rect.x, rect.y, rect.width, rect.height);
  }
  // Clearing depth also clears stencil to 0. With neither flag set, nothing happens and no clear
  // is counted.
  void Clear(bool color, bool depth, std::array<float, 4> rgba, float depthValue) override {
    GLbitfield mask = 0;
    if (color) {
      glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
      // GL clears obey the write masks, so they are opened first. The mirror is updated with them;
      // otherwise ApplyState could believe that a narrower mask is still set and skip restoring
      // it.
      _state.colorMask = 0xF;
      glClearColor(rgba[0], rgba[1], rgba[2], rgba[3]);
      mask |= GL_COLOR_BUFFER_BIT;
    }
    if (depth) {
      glDepthMask(GL_TRUE);
      _state.depthWrite = true;
      glClearDepthf(depthValue);
      // Not mirrored: ApplyState sets the stencil mask again whenever it enables the stencil test.
      glStencilMask(0xFF);
      glClearStencil(0);
      mask |= GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT;
    }
    if (!mask) return;
    ++_stats.clears;
    // Clears cover the viewport, as the camera's rectangle asks.
    glEnable(GL_SCISSOR_TEST);
    glClear(mask);
    glDisable(GL_SCISSOR_TEST);
  }

  // The program is made current first because glUniform calls write into the current program.
  // State, resources and streams follow in any order, as long as they precede the draw call.
  void Draw(const GpuDraw& draw) override {
    // An indirect draw takes its counts from the buffer on the GPU, so zeros on this side do not
    // make it empty.
    if (!draw.program || (draw.count == 0 && !draw.indirectBuffer)) return;
    if (draw.instanceCount == 0 && !draw.indirectBuffer) return;
    UseProgram(draw.program);
    ApplyState(draw.state);
    BindResources(draw.uniforms, draw.textures, draw.buffers);
    BindStreams(draw.streams);
    GLenum mode = GlTopology(draw.topology);
    GLenum indexType =
        draw.indexFormat == IndexFormat::UInt16 ? GL_UNSIGNED_SHORT : GL_UNSIGNED_INT;
    size_t indexSize = draw.indexFormat == IndexFormat::UInt16 ? 2 : 4;
    // This binding is stored in the vertex array, so it stays there for later draws until another
    // index buffer replaces it.
    if (draw.indexBuffer) glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, draw.indexBuffer);
    uint64_t instances = draw.instanceCount;
    uint64_t count = draw.count;
    if (draw.indirectBuffer) {
      glBindBuffer(GL_DRAW_INDIRECT_BUFFER, draw.indirectBuffer);
      const void* offset = reinterpret_cast<const void*>(uintptr_t{draw.indirectOffset});
      if (draw.indexBuffer) {
        glDrawElementsIndirect(mode, indexType, offset);
      } else {
        glDrawArraysIndirect(mode, offset);
      }
      // The true number lies in the GPU buffer, so the statistics count an indirect draw as one
      // instance.
      instances = 1;
    } else if (draw.indexBuffer) {
      // GL wants a byte offset: a first index of 6 gives 12 with 16-bit indices and 24 with 32-bit
      // ones.
      const void* offset = reinterpret_cast<const void*>(uintptr_t{draw.first} * indexSize);
      glDrawElementsInstanced(mode, static_cast<GLsizei>(draw.count), indexType, offset,
                              static_cast<GLsizei>(draw.instanceCount));
    } else {
      glDrawArraysInstanced(mode, static_cast<GLint>(draw.first), static_cast<GLsizei>(draw.count),
                            static_cast<GLsizei>(draw.instanceCount));
    }
    ++_stats.draws;
    _stats.instances += instances;
    // 36 indices drawn 10 times add 12 * 10 = 120 triangles. Strips, lines and points are not
    // counted.
    if (draw.topology == Topology::Triangles) _stats.triangles += count / 3 * instances;
  }

  // Needs ES 3.1. Render state and vertex streams stay as the last draw left them.
  void Dispatch(const GpuDispatch& dispatch) override {
    if (!dispatch.program) return;
    UseProgram(dispatch.program);
    BindResources(dispatch.uniforms, dispatch.textures, dispatch.buffers);
    glDispatchCompute(dispatch.groups[0], dispatch.groups[1], dispatch.groups[2]);
    // Later draws, copies and reads see what the kernel wrote.
    glMemoryBarrier(GL_ALL_BARRIER_BITS);
    ++_stats.dispatches;
  }

  // Reads from the current target into `out`, which must hold width * height * 4 bytes. Rows are
  // tightly packed and start at the bottom, as GL's origin is the lower left.
  void ReadPixels(const RectInt& rect, uint8_t* out) override {
    auto it = _targets.find(_target);
    bool isFloat = it != _targets.end() && IsFloatFormat(it->second.format);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    size_t texels = static_cast<size_t>(rect.width) * rect.height;
    if (!isFloat) {
      glReadPixels(rect.x, rect.y, rect.width, rect.height, GL_RGBA, GL_UNSIGNED_BYTE, out);
      return;
    }
    // GL does not convert float targets to bytes on reading. Values are clamped to 0..1 and
    // rounded, so 0.5 becomes 128 and an HDR value of 2.0 becomes 255.
    std::vector<float> floats(texels * 4);
    glReadPixels(rect.x, rect.y, rect.width, rect.height, GL_RGBA, GL_FLOAT, floats.data());
    for (size_t i = 0; i < floats.size(); ++i) {
      float v = std::clamp(floats[i], 0.0f, 1.0f);
      out[i] = static_cast<uint8_t>(std::lround(v * 255.0f));
    }
  }

  // Copies colour only, scaling linearly when the rectangles differ in size. GL takes corners, so
  // x 10 with width 20 becomes 10 to 30. Both framebuffer bindings change, hence the return to the
  // current target at the end.
  void Blit(GpuHandle src, const RectInt& s, GpuHandle dst, const RectInt& d) override {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, Framebuffer(src));
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, Framebuffer(dst));
    glBlitFramebuffer(s.x, s.y, s.x + s.width, s.y + s.height, d.x, d.y, d.x + d.width,
                      d.y + d.height, GL_COLOR_BUFFER_BIT, GL_LINEAR);
    glBindFramebuffer(GL_FRAMEBUFFER, Framebuffer(_target));
  }

  // GL accepts only nearest filtering for depth, and both targets must have the same depth format.
  void BlitDepth(GpuHandle src, GpuHandle dst, int width, int height) override {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, Framebuffer(src));
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, Framebuffer(dst));
    glBlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_DEPTH_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, Framebuffer(_target));
  }

  void Present() override { _context->Swap(); }
  void SetSwapInterval(int interval) override { _context->SetSwapInterval(interval); }
  int Width() const override { return _width; }
  int Height() const override { return _height; }
  // A window context is resized elsewhere, so only the new size is recorded for it. An offscreen
  // surface is made anew and loses its contents. The viewport is left as it was.
  void Resize(int width, int height) override {
    _width = width;
    _height = height;
    if (!_context->HasDefaultFramebuffer()) {
      ReleaseOffscreenSurface();
      MakeOffscreenSurface();
      // MakeOffscreenSurface leaves its own framebuffer bound. This goes back to the current
      // target, which for handle 0 resolves to the newly made surface.
      glBindFramebuffer(GL_FRAMEBUFFER, Framebuffer(_target));
    }
    _targets[0] = {TextureFormat::RGBA8, _width, _height, true};
  }

 private:
  struct TextureInfo {
    GpuTextureDesc desc;
    GLenum target = GL_TEXTURE_2D;
    /// Drawn into: the texture quality leaves it alone.
    bool renderTarget = false;
  };
  struct TargetInfo {
    TextureFormat format = TextureFormat::RGBA8;
    int width = 0;
    int height = 0;
    bool hasColor = true;
    /// Storage of a multisampled target (0 for targets over textures).
    GLuint renderbuffers[2] = {0, 0};
  };

  // Stands in for a window's framebuffer when the context has none. Reads `_width` and `_height`,
  // so set them first; the new framebuffer stays bound.
  void MakeOffscreenSurface() {
    glGenRenderbuffers(2, _offscreenBuffers);
    glBindRenderbuffer(GL_RENDERBUFFER, _offscreenBuffers[0]);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, _width, _height);
    glBindRenderbuffer(GL_RENDERBUFFER, _offscreenBuffers[1]);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, _width, _height);
    glGenFramebuffers(1, &_offscreenFramebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, _offscreenFramebuffer);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER,
                              _offscreenBuffers[0]);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                              _offscreenBuffers[1]);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
      throw StateError("offscreen surface is incomplete");
    }
  }
  void ReleaseOffscreenSurface() {
    // Window contexts never make this surface, so the destructor can call this for both kinds.
    if (!_offscreenFramebuffer) return;
    glDeleteFramebuffers(1, &_offscreenFramebuffer);
    glDeleteRenderbuffers(2, _offscreenBuffers);
    _offscreenFramebuffer = 0;
  }
  // Is 0 with a window context, which is GL's name for the window's own framebuffer.
  GLuint DefaultFramebuffer() const { return _offscreenFramebuffer; }
  // Handle 0 has to be translated before binding: in an offscreen context, GL's framebuffer 0
  // cannot be drawn to.
  GLuint Framebuffer(GpuHandle target) const { return target ? target : DefaultFramebuffer(); }

  // The reference points into `_textures` and holds until that texture is destroyed.
  const TextureInfo& Texture(GpuHandle texture) const {
    auto it = _textures.find(texture);
    if (it == _textures.end()) throw KeyError("unknown texture");
    return it->second;
  }
  // A range may end exactly at the buffer's end: 16 bytes at offset 48 fit a buffer of 64.
  void CheckRange(GpuHandle buffer, size_t offset, size_t bytes) const {
    auto it = _bufferSizes.find(buffer);
    if (it == _bufferSizes.end()) throw KeyError("unknown buffer");
    if (offset + bytes > it->second) throw IndexError("buffer range past its end");
  }

  // Sets all sampling parameters of a texture from the arguments, its format and the global
  // texture quality. Runs on creation, on a sampling change, when a texture first becomes a colour
  // target and when the quality changes.
  void ApplySampling(GpuHandle texture, FilterMode filter, TextureWrapMode wrap) {
    auto it = _textures.find(texture);
    if (it == _textures.end()) return;
    // Stored so that ApplyTextureQuality and CreateRenderTarget can apply the same choice again
    // later.
    it->second.desc.filter = filter;
    it->second.desc.wrap = wrap;
    GLenum target = it->second.target;
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(target, texture);
    bool mips = it->second.desc.mipmaps;
    bool depth = IsDepthFormat(it->second.desc.format);
    // Depth formats are forced to nearest, since ES treats a depth texture with linear filtering
    // and no comparison as incomplete.
    GLint mag = filter == FilterMode::Point || depth ? GL_NEAREST : GL_LINEAR;
    GLint min = mag;
    // A mipmap filter on a texture with one level would make it incomplete, so the plain filter
    // stays there. Point picks one texel of one level, Bilinear blends within one level, and the
    // remaining mode also blends between two levels.
    if (mips && !depth) {
      min = filter == FilterMode::Point      ? GL_NEAREST_MIPMAP_NEAREST
            : filter == FilterMode::Bilinear ? GL_LINEAR_MIPMAP_NEAREST
                                             : GL_LINEAR_MIPMAP_LINEAR;
    }
    GLint mode = wrap == TextureWrapMode::Repeat   ? GL_REPEAT
                 : wrap == TextureWrapMode::Mirror ? GL_MIRRORED_REPEAT
                                                   : GL_CLAMP_TO_EDGE;
    glTexParameteri(target, GL_TEXTURE_MIN_FILTER, min);
    glTexParameteri(target, GL_TEXTURE_MAG_FILTER, mag);
    glTexParameteri(target, GL_TEXTURE_WRAP_S, mode);
    glTexParameteri(target, GL_TEXTURE_WRAP_T, mode);
    if (!mips || depth) return;
    const TextureQuality& quality = GetTextureQuality();
    const bool lowered = !it->second.renderTarget;
    // The last level's index. A 256x256 texture has levels 0 to 8, so a mipmap limit of 2 starts
    // sampling at 64x64, and a limit of 12 is held to level 8.
    const int top = MipCount(it->second.desc.width, it->second.desc.height) - 1;
    glTexParameteri(target, GL_TEXTURE_BASE_LEVEL,
                    lowered ? std::min(quality.mipmapLimit, top) : 0);
    if (_maxAnisotropy > 1.0f) {
      // Off for render targets and point filtering. The value 1 is then written explicitly,
      // because the texture may still carry a higher one from an earlier quality setting.
      const bool aniso = lowered && quality.anisotropicFiltering && filter != FilterMode::Point;
      glTexParameterf(target, GL_TEXTURE_MAX_ANISOTROPY_EXT,
                      aniso ? std::min(_maxAnisotropy, kAnisotropy) : 1.0f);
    }
  }

  // ApplySampling changes entries but adds and removes none, so it may be called while the map is
  // being walked.
  void ApplyTextureQuality() override {
    for (auto& [texture, info] : _textures)
      ApplySampling(texture, info.desc.filter, info.desc.wrap);
  }

  // Asks the linked program which inputs it really uses; the compiler drops unused ones, so a
  // declared name may be absent here.
  void Reflect(GLuint program, bool compute, GpuProgramInfo& info) {
    GLint count = 0;
    char name[256];
    glGetProgramiv(program, GL_ACTIVE_UNIFORMS, &count);
    for (GLint i = 0; i < count; ++i) {
      GLint size = 0;
      GLenum type = 0;
      GLsizei length = 0;
      glGetActiveUniform(program, static_cast<GLuint>(i), sizeof(name), &length, &size, &type,
                         name);
      GLint location = glGetUniformLocation(program, name);
      // Built-in inputs and members of uniform blocks have no location and cannot be set one by
      // one.
      if (location < 0) continue;
      info.uniforms.push_back({StripArraySuffix(name), TypeOf(type), location, size});
    }
    if (!compute) {
      glGetProgramiv(program, GL_ACTIVE_ATTRIBUTES, &count);
      for (GLint i = 0; i < count; ++i) {
        GLint size = 0;
        GLenum type = 0;
        GLsizei length = 0;
        glGetActiveAttrib(program, static_cast<GLuint>(i), sizeof(name), &length, &size, &type,
                          name);
        GLint location = glGetAttribLocation(program, name);
        if (location < 0) continue;
        info.attributes.push_back({name, TypeOf(type), location});
      }
    }
    // Storage blocks came with ES 3.1, and the query itself does not exist before. The driver's
    // version is checked, not the limited `_caps`.
    if (epoxy_gl_version() >= 31) {
      glGetProgramInterfaceiv(program, GL_SHADER_STORAGE_BLOCK, GL_ACTIVE_RESOURCES, &count);
      for (GLint i = 0; i < count; ++i) {
        GLsizei length = 0;
        glGetProgramResourceName(program, GL_SHADER_STORAGE_BLOCK, static_cast<GLuint>(i),
                                 sizeof(name), &length, name);
        GLenum property = GL_BUFFER_BINDING;
        GLint binding = 0;
        glGetProgramResourceiv(program, GL_SHADER_STORAGE_BLOCK, static_cast<GLuint>(i), 1,
                               &property, 1, nullptr, &binding);
        info.storageBlocks.push_back({name, binding});
      }
    }
    if (compute) {
      // Only a compute program has a work group size; GL reports an error when others are asked.
      GLint size[3] = {1, 1, 1};
      glGetProgramiv(program, GL_COMPUTE_WORK_GROUP_SIZE, size);
      info.localSize = {size[0], size[1], size[2]};
    }
  }

  static std::string ShaderLog(GLuint shader) {
    GLint length = 0;
    glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
    std::string log(static_cast<size_t>(std::max(length, 1)), '\0');
    glGetShaderInfoLog(shader, length, nullptr, log.data());
    return log;
  }
  static std::string ProgramLog(GLuint program) {
    GLint length = 0;
    glGetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
    std::string log(static_cast<size_t>(std::max(length, 1)), '\0');
    glGetProgramInfoLog(program, length, nullptr, log.data());
    return log;
  }

  void UseProgram(GpuHandle program) {
    if (_program == program) return;
    glUseProgram(program);
    _program = program;
  }

  // Brings GL to the wanted state, sending cull, depth, blend and colour mask settings only where
  // they differ from the mirror. Polygon offset and stencil are sent again whenever anything
  // differs.
  void ApplyState(const RenderState& wanted) {
    RenderState state = wanted;
    // The swap is done before the comparison and the mirror keeps its result, so flipping
    // `_invertCulling` between two otherwise equal draws is noticed. Culling that is off stays
    // off.
    if (_invertCulling && state.cull != CullMode::Off) {
      state.cull = state.cull == CullMode::Back ? CullMode::Front : CullMode::Back;
    }
    if (_stateValid && state == _state) return;
    if (!_stateValid || state.cull != _state.cull) {
      if (state.cull == CullMode::Off) {
        glDisable(GL_CULL_FACE);
      } else {
        glEnable(GL_CULL_FACE);
        glCullFace(state.cull == CullMode::Back ? GL_BACK : GL_FRONT);
      }
    }
    if (!_stateValid || state.depthTest != _state.depthTest) {
      // GL also stops writing depth when the test is off, whatever `depthWrite` says.
      if (state.depthTest == CompareFunction::Disabled) {
        glDisable(GL_DEPTH_TEST);
      } else {
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GlCompare(state.depthTest));
      }
    }
    if (!_stateValid || state.depthWrite != _state.depthWrite) glDepthMask(state.depthWrite);
    if (!_stateValid || state.blend != _state.blend || state.srcBlend != _state.srcBlend ||
        state.dstBlend != _state.dstBlend) {
      if (state.blend) {
        glEnable(GL_BLEND);
        glBlendFunc(GlBlend(state.srcBlend), GlBlend(state.dstBlend));
      } else {
        glDisable(GL_BLEND);
      }
    }
    // Bits 0 to 3 are red, green, blue and alpha, so 0x7 writes the colour and keeps the alpha.
    if (!_stateValid || state.colorMask != _state.colorMask) {
      glColorMask(state.colorMask & 1, (state.colorMask >> 1) & 1, (state.colorMask >> 2) & 1,
                  (state.colorMask >> 3) & 1);
    }
    if (state.depthOffsetFactor != 0 || state.depthOffsetUnits != 0) {
      glEnable(GL_POLYGON_OFFSET_FILL);
      glPolygonOffset(state.depthOffsetFactor, state.depthOffsetUnits);
    } else {
      glDisable(GL_POLYGON_OFFSET_FILL);
    }
    // Stencil writes happen only while the test is enabled, so a state that writes without testing
    // needs it on, with a comparison that passes everywhere.
    if (state.stencilTest == CompareFunction::Disabled && !state.stencilWrite) {
      glDisable(GL_STENCIL_TEST);
    } else {
      glEnable(GL_STENCIL_TEST);
      CompareFunction test = state.stencilTest == CompareFunction::Disabled
                                 ? CompareFunction::Always
                                 : state.stencilTest;
      glStencilFunc(GlCompare(test), state.stencilRef, 0xFF);
      // The reference replaces the stored value only where both the stencil and the depth test
      // pass.
      glStencilOp(GL_KEEP, GL_KEEP, state.stencilWrite ? GL_REPLACE : GL_KEEP);
      glStencilMask(state.stencilWrite ? 0xFF : 0x00);
    }
    _state = state;
    _stateValid = true;
  }

  // Binds everything anew for each draw or dispatch, without a cache. The program must already be
  // current.
  void BindResources(std::span<const GpuUniformValue> uniforms,
                     std::span<const GpuTextureBinding> textures,
                     std::span<const GpuBufferBinding> buffers) {
    for (const auto& u : uniforms) {
      if (u.location < 0 || !u.data) continue;
      // The same memory seen as floats and as integers; the type picks the view that is used.
      const auto* f = static_cast<const GLfloat*>(u.data);
      const auto* i = static_cast<const GLint*>(u.data);
      switch (u.type) {
        case ShaderDataType::Float:
          glUniform1fv(u.location, u.count, f);
          break;
        case ShaderDataType::Vec2:
          glUniform2fv(u.location, u.count, f);
          break;
        case ShaderDataType::Vec3:
          glUniform3fv(u.location, u.count, f);
          break;
        case ShaderDataType::Vec4:
          glUniform4fv(u.location, u.count, f);
          break;
        case ShaderDataType::Int:
          glUniform1iv(u.location, u.count, i);
          break;
        case ShaderDataType::IVec2:
          glUniform2iv(u.location, u.count, i);
          break;
        case ShaderDataType::IVec3:
          glUniform3iv(u.location, u.count, i);
          break;
        case ShaderDataType::IVec4:
          glUniform4iv(u.location, u.count, i);
          break;
        case ShaderDataType::UInt:
          glUniform1uiv(u.location, u.count, static_cast<const GLuint*>(u.data));
          break;
        case ShaderDataType::Mat3:
          // GL_FALSE means no transposing, so matrices must arrive column by column.
          glUniformMatrix3fv(u.location, u.count, GL_FALSE, f);
          break;
        case ShaderDataType::Mat4:
          glUniformMatrix4fv(u.location, u.count, GL_FALSE, f);
          break;
        default:
          break;
      }
    }
    // Units are handed out in order and a skipped binding takes none: if the second of three has
    // no location, the third gets unit 1.
    GLint unit = 0;
    for (const auto& t : textures) {
      if (t.location < 0) continue;
      auto it = _textures.find(t.texture);
      glActiveTexture(GL_TEXTURE0 + unit);
      // A texture that is not in the map, such as a destroyed one, leaves the unit empty, and the
      // shader reads black.
      if (it == _textures.end()) {
        glBindTexture(GL_TEXTURE_2D, 0);
        glBindSampler(unit, 0);
      } else {
        glBindTexture(it->second.target, t.texture);
        bool depth = IsDepthFormat(it->second.desc.format);
        // A sampler object overrides the texture's own parameters. Colour textures bind 0 so that
        // a depth sampler left on this unit by an earlier draw does not apply to them.
        glBindSampler(unit, !depth ? 0 : t.compare ? _compareSampler : _rawDepthSampler);
      }
      glUniform1i(t.location, unit);
      ++unit;
    }
    for (const auto& b : buffers) {
      glBindBufferBase(GL_SHADER_STORAGE_BUFFER, static_cast<GLuint>(b.binding), b.buffer);
    }
  }

  // Points the vertex array at this draw's streams and switches off those that an earlier draw
  // left enabled.
  void BindStreams(std::span<const GpuVertexStream> streams) {
    uint32_t wanted = 0;
    for (const auto& s : streams) {
      // `wanted` has one bit per location, so 32 is the most it can track.
      if (s.location < 0 || s.location >= 32) continue;
      GLuint location = static_cast<GLuint>(s.location);
      // Without a buffer the attribute has one constant value for all vertices, which GL uses only
      // while the array is disabled.
      if (!s.buffer) {
        glDisableVertexAttribArray(location);
        glVertexAttrib4fv(location, s.constant.data());
        continue;
      }
      wanted |= 1u << location;
      // The pointer calls below capture the buffer bound here, so it must be bound before them.
      glBindBuffer(GL_ARRAY_BUFFER, s.buffer);
      const void* offset = reinterpret_cast<const void*>(uintptr_t{s.offset});
      switch (s.type) {
        case VertexElementType::Float:
          glVertexAttribPointer(location, s.components, GL_FLOAT, GL_FALSE, s.stride, offset);
          break;
        // Normalised: the shader sees 0..255 as 0.0..1.0, as suits vertex colours.
        case VertexElementType::UNorm8:
          glVertexAttribPointer(location, s.components, GL_UNSIGNED_BYTE, GL_TRUE, s.stride,
                                offset);
          break;
        // The integer call hands values over unconverted, for shader inputs declared as int or
        // uint; a float input needs one of the cases above.
        case VertexElementType::UInt8:
          glVertexAttribIPointer(location, s.components, GL_UNSIGNED_BYTE, s.stride, offset);
          break;
        case VertexElementType::UInt16:
          glVertexAttribIPointer(location, s.components, GL_UNSIGNED_SHORT, s.stride, offset);
          break;
        case VertexElementType::Int32:
          glVertexAttribIPointer(location, s.components, GL_INT, s.stride, offset);
          break;
      }
      // Divisor 0 advances per vertex and 1 per instance. It is set each time because the vertex
      // array remembers the last draw's value.
      glVertexAttribDivisor(location, s.divisor);
      glEnableVertexAttribArray(location);
    }
    // With locations 0, 1 and 3 enabled (binary 1011) and 0 and 1 wanted (0011), bit 3 remains and
    // is disabled. Left on, it would still read from the earlier draw's buffer.
    uint32_t stale = _enabledStreams & ~wanted;
    for (GLuint location = 0; stale; ++location, stale >>= 1) {
      if (stale & 1) glDisableVertexAttribArray(location);
    }
    _enabledStreams = wanted;
  }

  // Declared first and therefore destroyed last, after everything that may need the context.
  std::unique_ptr<gl::GlContext> _context;
  GpuCapabilities _caps;
  /// The driver's limit; 1 without the anisotropic filtering extension.
  float _maxAnisotropy = 1.0f;
  // Upper bound for anisotropy: a driver limit of 16 gives 8, a limit of 4 gives 4.
  static constexpr float kAnisotropy = 8.0f;
  int _width = 0;
  int _height = 0;
  GLuint _vao = 0;
  GLuint _compareSampler = 0;
  GLuint _rawDepthSampler = 0;
  GLuint _offscreenFramebuffer = 0;
  GLuint _offscreenBuffers[2] = {};
  // The handle whose framebuffer is bound, 0 for the default surface. Methods that bind another
  // one for a while restore it from here.
  GpuHandle _target = 0;
  GpuHandle _program = 0;
  // What ApplyState last sent, with culling already inverted where asked, plus the masks that
  // Clear opened.
  RenderState _state;
  // False until the first ApplyState, which therefore sends everything.
  bool _stateValid = false;
  // One bit per attribute location enabled by the last BindStreams.
  uint32_t _enabledStreams = 0;
  std::unordered_map<GpuHandle, TextureInfo> _textures;
  std::unordered_map<GpuHandle, size_t> _bufferSizes;
  // Entry 0 describes the default surface; ReadPixels looks up the current target's format here.
  std::unordered_map<GpuHandle, TargetInfo> _targets;
};

}  // namespace

// Throws `StateError` when no context can be made or the driver offers less than ES 3.0.
std::unique_ptr<GraphicsDevice> CreateGlesDevice(const GraphicsDeviceOptions& options) {
  return std::make_unique<GlesDevice>(options);
}

}  // namespace velk
