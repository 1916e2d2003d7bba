/*
 * Decodes a container through FFmpeg into RGBA pictures and interleaved 16-bit samples. `Open`
 * fills a `State` step by step and returns null at the first fatal failure, leaving the cleanup to
 * the destructor of `State`. `Next` loops: it takes a picture if the video codec has one ready,
 * otherwise it feeds in another packet and converts any sound packets met on the way. `Rewind`
 * returns the container and both codecs to the start so that the loop can run again. Both codecs
 * share one packet and one frame, which have to be empty again before the next use.
 */
#include "engine/video/video_decoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libavutil/log.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cmath>
#include <cstring>

namespace velk::video_detail {
namespace {

// Pictures larger than this, or frame rates outside this, are refused before decoding.
constexpr int kMaxSide = 4096;
constexpr double kMinFrameRate = 1.0;
constexpr double kMaxFrameRate = 240.0;
constexpr int kIoBufferSize = 64 * 1024;

std::string ErrorText(int code) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(code, text, sizeof(text));
  return text;
}

// Bytes in memory behind a read-only, seekable stream.
struct MemoryInput {
  std::shared_ptr<const std::string> bytes;
  int64_t at = 0;

  static int Read(void* opaque, uint8_t* out, int size) {
    auto* input = static_cast<MemoryInput*>(opaque);
    const int64_t left = int64_t(input->bytes->size()) - input->at;
    // With 100 bytes left and a request for 65536, this call returns 100 and the next one reports
    // the end; the library takes end of file as an error code, not as 0.
    if (left <= 0) return AVERROR_EOF;
    const int taken = int(std::min<int64_t>(left, size));
    std::memcpy(out, input->bytes->data() + input->at, size_t(taken));
    input->at += taken;
    return taken;
  }
  static int64_t Seek(void* opaque, int64_t offset, int whence) {
    auto* input = static_cast<MemoryInput*>(opaque);
    const auto size = int64_t(input->bytes->size());
    // A size query moves nothing. The force flag is masked off below before comparing, and a
    // target equal to the size is allowed: the next read then reports the end.
    if (whence == AVSEEK_SIZE) return size;
    int64_t to = offset;
    if ((whence & ~AVSEEK_FORCE) == SEEK_CUR) to = input->at + offset;
    if ((whence & ~AVSEEK_FORCE) == SEEK_END) to = size + offset;
    if (to < 0 || to > size) return -1;
    input->at = to;
    return to;
  }
};

// The caller owns the context returned. On failure the context is freed here, so the caller only
// has to test for null.
AVCodecContext* OpenCodec(AVStream* stream, std::string& error) {
  const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
  if (!codec) {
    error = fmt::format("no decoder for {}", avcodec_get_name(stream->codecpar->codec_id));
    return nullptr;
  }
  AVCodecContext* context = avcodec_alloc_context3(codec);
  if (!context) return nullptr;
  int code = avcodec_parameters_to_context(context, stream->codecpar);
  if (code >= 0) code = avcodec_open2(context, codec, nullptr);
  if (code < 0) {
    error = fmt::format("the {} decoder refuses the stream: {}", codec->name, ErrorText(code));
    avcodec_free_context(&context);
    return nullptr;
  }
  return context;
}

}  // namespace

struct VideoDecoder::State {
  // The I/O context keeps a pointer to this member, so a `State` must stay at one address: it
  // lives on the heap and only its owning pointer moves.
  MemoryInput memory;
  AVIOContext* io = nullptr;
  AVFormatContext* format = nullptr;
  AVCodecContext* video = nullptr;
  AVCodecContext* audio = nullptr;
  SwsContext* scaler = nullptr;
  SwrContext* resampler = nullptr;
  AVPacket* packet = nullptr;
  AVFrame* frame = nullptr;
  int videoStream = -1;
  int audioStream = -1;
  int outChannels = 0;
  int outFrequency = 0;
  bool drained = false;

  // Runs for half-built states too, since these free functions accept null. The container closes
  // before the I/O context it reads through, and the buffer is freed through `io` because the
  // library may have replaced the one first allocated.
  ~State() {
    sws_freeContext(scaler);
    swr_free(&resampler);
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&video);
    avcodec_free_context(&audio);
    avformat_close_input(&format);
    if (io) {
      av_freep(&io->buffer);
      avio_context_free(&io);
    }
  }
};

VideoDecoder::VideoDecoder(std::unique_ptr<State> state) : _state(std::move(state)) {}
VideoDecoder::~VideoDecoder() = default;

std::unique_ptr<VideoDecoder> VideoDecoder::Open(const std::string& url,
                                                 std::shared_ptr<const std::string> bytes,
                                                 int audioFrequency, std::string& error) {
  // Failures come back as errors of their own; the library keeps quiet.
  av_log_set_level(AV_LOG_FATAL);
  // Each early return below destroys `state` and with it whatever has been opened so far.
  auto state = std::make_unique<State>();
  state->format = avformat_alloc_context();
  if (bytes) {
    if (bytes->empty()) {
      error = "the video clip is empty";
      return nullptr;
    }
    state->memory.bytes = std::move(bytes);
    auto* buffer = static_cast<uint8_t*>(av_malloc(kIoBufferSize));
    state->io = avio_alloc_context(buffer, kIoBufferSize, 0, &state->memory, &MemoryInput::Read,
                                   nullptr, &MemoryInput::Seek);
    state->format->pb = state->io;
  } else if (url.empty()) {
    error = "no video source is set";
    return nullptr;
  }
  // Bytes in memory are read through `pb`, so no name is passed for them.
  int code =
      avformat_open_input(&state->format, state->io ? nullptr : url.c_str(), nullptr, nullptr);
  if (code < 0) {
    // A failed open frees the context it was given.
    state->format = nullptr;
    error = fmt::format("cannot open the video: {}", ErrorText(code));
    return nullptr;
  }
  code = avformat_find_stream_info(state->format, nullptr);
  if (code < 0) {
    error = fmt::format("cannot read the video's streams: {}", ErrorText(code));
    return nullptr;
  }
  state->videoStream = av_find_best_stream(state->format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
  if (state->videoStream < 0) {
    error = "the file holds no video stream";
    return nullptr;
  }
  AVStream* stream = state->format->streams[state->videoStream];
  state->video = OpenCodec(stream, error);
  if (!state->video) return nullptr;
  VideoInfo info;
  info.width = state->video->width;
  info.height = state->video->height;
  if (info.width <= 0 || info.height <= 0 || info.width > kMaxSide || info.height > kMaxSide) {
    error = fmt::format("picture size {}x{} is outside what videos allow", info.width, info.height);
    return nullptr;
  }
  // The average rate wins when it is known. A zero denominator becomes 0.0, which the range check
  // below refuses; its negated form would refuse NaN as well.
  const AVRational rate =
      stream->avg_frame_rate.num > 0 ? stream->avg_frame_rate : stream->r_frame_rate;
  info.frameRate = rate.den > 0 ? av_q2d(rate) : 0.0;
  if (!(info.frameRate >= kMinFrameRate && info.frameRate <= kMaxFrameRate)) {
    error = fmt::format("frame rate {} is outside what videos allow", info.frameRate);
    return nullptr;
  }
  // The count comes from the container if stored, else from a duration: 900000 units of 1/90000 s
  // at 30 pictures per second give 300. It can thus be an estimate, and stays 0 when no duration
  // is known.
  if (stream->nb_frames > 0) {
    info.frameCount = stream->nb_frames;
  } else if (stream->duration > 0) {
    info.frameCount = int64_t(
        std::llround(double(stream->duration) * av_q2d(stream->time_base) * info.frameRate));
  } else if (state->format->duration > 0) {
    info.frameCount =
        int64_t(std::llround(double(state->format->duration) / AV_TIME_BASE * info.frameRate));
  }
  state->scaler =
      sws_getContext(info.width, info.height, state->video->pix_fmt, info.width, info.height,
                     AV_PIX_FMT_RGBA, SWS_BILINEAR, nullptr, nullptr, nullptr);
  if (!state->scaler) {
    error = "the video's pixel format cannot be converted";
    return nullptr;
  }
  if (audioFrequency > 0) {
    const int audioStream =
        av_find_best_stream(state->format, AVMEDIA_TYPE_AUDIO, -1, state->videoStream, nullptr, 0);
    std::string audioError;
    AVCodecContext* audio =
        audioStream >= 0 ? OpenCodec(state->format->streams[audioStream], audioError) : nullptr;
    if (audio) {
      state->audio = audio;
      state->audioStream = audioStream;
      // Mono stays mono and other layouts become stereo: 6 channels are capped to 2 and give 2.
      state->outChannels = std::min(audio->ch_layout.nb_channels, 2) == 1 ? 1 : 2;
      state->outFrequency = audioFrequency;
      AVChannelLayout outLayout;
      av_channel_layout_default(&outLayout, state->outChannels);
      code =
          swr_alloc_set_opts2(&state->resampler, &outLayout, AV_SAMPLE_FMT_S16, audioFrequency,
                              &audio->ch_layout, audio->sample_fmt, audio->sample_rate, 0, nullptr);
      if (code < 0 || swr_init(state->resampler) < 0) {
        // A sound track that cannot be converted is dropped; the pictures still play.
        swr_free(&state->resampler);
        avcodec_free_context(&state->audio);
        state->audioStream = -1;
      } else {
        info.hasAudio = true;
        info.audioChannels = state->outChannels;
        info.audioFrequency = audioFrequency;
      }
    }
  }
  state->packet = av_packet_alloc();
  state->frame = av_frame_alloc();
  auto decoder = std::unique_ptr<VideoDecoder>(new VideoDecoder(std::move(state)));
  decoder->_info = info;
  return decoder;
}

VideoDecoder::Step VideoDecoder::Next(bool convert, std::vector<uint8_t>& rgba,
                                      std::vector<int16_t>& audio, std::string& error) {
  State& s = *_state;
  for (;;) {
    // Asked before a packet is read, since one packet can yield several pictures and a draining
    // codec still holds some.
    int code = avcodec_receive_frame(s.video, s.frame);
    if (code == 0) {
      ++_frameIndex;
      if (convert) {
        const int w = _info.width;
        const int h = _info.height;
        rgba.resize(size_t(w) * size_t(h) * 4);
        // Written from the last row up: textures keep their bottom row first.
        uint8_t* planes[4] = {rgba.data() + size_t(h - 1) * size_t(w) * 4, nullptr, nullptr,
                              nullptr};
        // The negative stride walks upwards: for a 4x3 picture the first row goes to byte 32, the
        // next to 16 and the last to 0.
        int strides[4] = {-w * 4, 0, 0, 0};
        sws_scale(s.scaler, s.frame->data, s.frame->linesize, 0, h, planes, strides);
      }
      av_frame_unref(s.frame);
      return Step::Frame;
    }
    if (code == AVERROR_EOF) return Step::End;
    if (code != AVERROR(EAGAIN)) {
      error = fmt::format("the video cannot be decoded: {}", ErrorText(code));
      return Step::Error;
    }
    // A codec that wants more input after the container has ended counts as finished, which keeps
    // the loop from reading past the end again.
    if (s.drained) return Step::End;
    code = av_read_frame(s.format, s.packet);
    if (code == AVERROR_EOF) {
      s.drained = true;
      // A null packet starts draining: the codec hands out the pictures it held back for
      // reordering, then reports the end.
      avcodec_send_packet(s.video, nullptr);
      continue;
    }
    if (code < 0) {
      error = fmt::format("the video cannot be read: {}", ErrorText(code));
      return Step::Error;
    }
    if (s.packet->stream_index == s.videoStream) {
      code = avcodec_send_packet(s.video, s.packet);
      // The codec keeps its own reference, so the shared packet can be released whether or not the
      // send worked.
      av_packet_unref(s.packet);
      if (code < 0 && code != AVERROR(EAGAIN)) {
        error = fmt::format("the video cannot be decoded: {}", ErrorText(code));
        return Step::Error;
      }
      continue;
    }
    if (s.packet->stream_index == s.audioStream && s.audio) {
      // Damaged sound is skipped; the pictures go on.
      if (avcodec_send_packet(s.audio, s.packet) >= 0) {
        while (avcodec_receive_frame(s.audio, s.frame) == 0) {
          // `room` is an upper bound per channel that includes samples the resampler holds back.
          // With stereo, a room of 1100 grows the buffer by 2200 values, and 1024 samples made cut
          // it back to 2048.
          const int room = swr_get_out_samples(s.resampler, s.frame->nb_samples);
          if (room > 0) {
            const size_t start = audio.size();
            audio.resize(start + size_t(room) * size_t(s.outChannels));
            uint8_t* out = reinterpret_cast<uint8_t*>(audio.data() + start);
            const int made = swr_convert(s.resampler, &out, room,
                                         const_cast<const uint8_t**>(s.frame->extended_data),
                                         s.frame->nb_samples);
            audio.resize(start + size_t(std::max(made, 0)) * size_t(s.outChannels));
          }
          av_frame_unref(s.frame);
        }
      }
    }
    av_packet_unref(s.packet);
  }
}

bool VideoDecoder::Rewind(std::string& error) {
  State& s = *_state;
  const int code = av_seek_frame(s.format, s.videoStream, 0, AVSEEK_FLAG_BACKWARD);
  if (code < 0) {
    error = fmt::format("the video cannot seek: {}", ErrorText(code));
    return false;
  }
  // The codecs still hold data from the old position, and one that was drained takes no packets
  // until flushed.
  avcodec_flush_buffers(s.video);
  if (s.audio) avcodec_flush_buffers(s.audio);
  s.drained = false;
  _frameIndex = -1;
  return true;
}

}  // namespace velk::video_detail
