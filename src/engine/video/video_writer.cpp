/*
 * Encodes pictures drawn by a callback, and optional mono sound, into one MP4 file. WriteVideo
 * opens the encoders and the file, writes the header, then alternates between a picture and the
 * sound blocks that fit under it, and finally drains the encoders and writes the trailer. Both
 * streams reach the file through Encode. An early return leaves the cleanup to Writer's
 * destructor.
 */
#include "engine/video/video_writer.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/log.h>
#include <libswscale/swscale.h>
}

#include <memory>

namespace velk {
namespace {

std::string ErrorText(int code) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(code, text, sizeof(text));
  return text;
}

// Everything one write holds, freed in one place.
struct Writer {
  AVFormatContext* format = nullptr;
  AVCodecContext* video = nullptr;
  AVCodecContext* audio = nullptr;
  AVStream* videoStream = nullptr;
  AVStream* audioStream = nullptr;
  SwsContext* scaler = nullptr;
  AVFrame* frame = nullptr;
  AVFrame* sound = nullptr;
  AVPacket* packet = nullptr;
  // True once avio_open has succeeded, so the destructor closes only a file that was opened.
  bool opened = false;

  ~Writer() {
    sws_freeContext(scaler);
    av_frame_free(&frame);
    av_frame_free(&sound);
    av_packet_free(&packet);
    avcodec_free_context(&video);
    avcodec_free_context(&audio);
    // The I/O handle is stored inside the format context, so it is closed before the context is
    // freed.
    if (format && opened) avio_closep(&format->pb);
    avformat_free_context(format);
  }

  // Sends a frame (null: the end) and writes every packet that comes out.
  bool Encode(AVCodecContext* codec, AVStream* stream, AVFrame* input, std::string& error) {
    int code = avcodec_send_frame(codec, input);
    if (code < 0) {
      error = "encoding failed: " + ErrorText(code);
      return false;
    }
    // One frame may yield no packet or several, since an encoder can hold frames back.
    while ((code = avcodec_receive_packet(codec, packet)) == 0) {
      // The muxer may have changed the stream's time base while writing the header. From 1/30 to
      // 1/15360, for example, picture 2 moves from tick 2 to tick 1024.
      av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
      packet->stream_index = stream->index;
      code = av_interleaved_write_frame(format, packet);
      if (code < 0) {
        error = "writing failed: " + ErrorText(code);
        return false;
      }
    }
    // EAGAIN means the encoder wants another frame, EOF that it is drained; both are normal ends.
    return code == AVERROR(EAGAIN) || code == AVERROR_EOF;
  }
};

}  // namespace

bool WriteVideo(const std::string& path, const VideoWriterSettings& settings,
                const std::function<void(int frame, std::vector<uint8_t>& rgba)>& picture,
                std::string& error) {
  // YUV 4:2:0 shares one pair of colour samples among 2 x 2 pixels, hence the even sides.
  if (settings.width <= 0 || settings.height <= 0 || settings.width % 2 != 0 ||
      settings.height % 2 != 0 || settings.frameRate <= 0 || settings.frameCount <= 0) {
    error = "the video needs an even size, a frame rate and at least one picture";
    return false;
  }
  // Failures come back as errors of their own; the library keeps quiet.
  av_log_set_level(AV_LOG_FATAL);
  Writer w;
  int code = avformat_alloc_output_context2(&w.format, nullptr, "mp4", path.c_str());
  if (code < 0 || !w.format) {
    error = "no MP4 writer: " + ErrorText(code);
    return false;
  }
  const AVCodec* videoCodec = avcodec_find_encoder(AV_CODEC_ID_MPEG4);
  if (!videoCodec) {
    error = "no MPEG-4 encoder";
    return false;
  }
  w.videoStream = avformat_new_stream(w.format, nullptr);
  w.video = avcodec_alloc_context3(videoCodec);
  w.video->width = settings.width;
  w.video->height = settings.height;
  // One tick is one picture, so the loop index serves as the timestamp.
  w.video->time_base = {1, settings.frameRate};
  w.video->framerate = {settings.frameRate, 1};
  w.video->pix_fmt = AV_PIX_FMT_YUV420P;
  w.video->gop_size = settings.frameRate;
  // Eight bits per pixel and second at any frame rate: 320 x 180 gives 460800 bits per second. The
  // cast makes the product 64-bit.
  w.video->bit_rate = int64_t(settings.width) * settings.height * 8;
  // MP4 keeps the codec setup in the file header instead of the packets; the encoder must know
  // this before it is opened.
  if (w.format->oformat->flags & AVFMT_GLOBALHEADER) w.video->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  code = avcodec_open2(w.video, videoCodec, nullptr);
  if (code < 0) {
    error = "the MPEG-4 encoder refuses the settings: " + ErrorText(code);
    return false;
  }
  avcodec_parameters_from_context(w.videoStream->codecpar, w.video);
  w.videoStream->time_base = w.video->time_base;
  w.videoStream->avg_frame_rate = w.video->framerate;

  if (settings.sound) {
    const AVCodec* audioCodec = avcodec_find_encoder(AV_CODEC_ID_AAC);
    if (!audioCodec) {
      error = "no AAC encoder";
      return false;
    }
    w.audioStream = avformat_new_stream(w.format, nullptr);
    w.audio = avcodec_alloc_context3(audioCodec);
    w.audio->sample_fmt = AV_SAMPLE_FMT_FLTP;
    w.audio->sample_rate = settings.audioFrequency;
    av_channel_layout_default(&w.audio->ch_layout, 1);
    w.audio->bit_rate = 64000;
    w.audio->time_base = {1, settings.audioFrequency};
    if (w.format->oformat->flags & AVFMT_GLOBALHEADER)
      w.audio->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    code = avcodec_open2(w.audio, audioCodec, nullptr);
    if (code < 0) {
      error = "the AAC encoder refuses the settings: " + ErrorText(code);
      return false;
    }
    avcodec_parameters_from_context(w.audioStream->codecpar, w.audio);
    w.audioStream->time_base = w.audio->time_base;
  }

  // Opening creates or empties the file, so it waits until the encoders have accepted the
  // settings.
  code = avio_open(&w.format->pb, path.c_str(), AVIO_FLAG_WRITE);
  if (code < 0) {
    error = "cannot write " + path + ": " + ErrorText(code);
    return false;
  }
  w.opened = true;
  code = avformat_write_header(w.format, nullptr);
  if (code < 0) {
    error = "cannot write the MP4 header: " + ErrorText(code);
    return false;
  }

  w.packet = av_packet_alloc();
  w.frame = av_frame_alloc();
  w.frame->format = w.video->pix_fmt;
  w.frame->width = settings.width;
  w.frame->height = settings.height;
  av_frame_get_buffer(w.frame, 0);
  w.scaler =
      sws_getContext(settings.width, settings.height, AV_PIX_FMT_RGBA, settings.width,
                     settings.height, AV_PIX_FMT_YUV420P, SWS_BILINEAR, nullptr, nullptr, nullptr);
  if (w.audio) {
    w.sound = av_frame_alloc();
    w.sound->format = w.audio->sample_fmt;
    w.sound->sample_rate = w.audio->sample_rate;
    // An encoder with a fixed block length reports it in frame_size; zero means that any length
    // will do.
    w.sound->nb_samples = w.audio->frame_size > 0 ? w.audio->frame_size : 1024;
    av_channel_layout_copy(&w.sound->ch_layout, &w.audio->ch_layout);
    av_frame_get_buffer(w.sound, 0);
  }

  std::vector<uint8_t> rgba(size_t(settings.width) * size_t(settings.height) * 4);
  int64_t samplesWritten = 0;
  for (int i = 0; i < settings.frameCount; ++i) {
    // Pixels the callback leaves alone come out as zero, not as the previous picture.
    std::fill(rgba.begin(), rgba.end(), uint8_t(0));
    picture(i, rgba);
    // The encoder may still hold a reference to the last buffer; this gives the frame a fresh one
    // in that case.
    av_frame_make_writable(w.frame);
    const uint8_t* planes[1] = {rgba.data()};
    const int strides[1] = {settings.width * 4};
    sws_scale(w.scaler, planes, strides, 0, settings.height, w.frame->data, w.frame->linesize);
    w.frame->pts = i;
    if (!w.Encode(w.video, w.videoStream, w.frame, error)) return false;
    // Sound up to the end of this picture.
    const int64_t until = int64_t(i + 1) * settings.audioFrequency / settings.frameRate;
    // Only whole blocks are written. At 44100 Hz, 30 pictures per second and 1024 samples a block,
    // the first picture reaches sample 1470 and gets one block, the second reaches 2940 and gets
    // one, the third reaches 4410 and gets two.
    while (w.audio && samplesWritten + w.sound->nb_samples <= until) {
      av_frame_make_writable(w.sound);
      auto* out = reinterpret_cast<float*>(w.sound->data[0]);
      settings.sound(samplesWritten, std::span<float>(out, size_t(w.sound->nb_samples)));
      w.sound->pts = samplesWritten;
      samplesWritten += w.sound->nb_samples;
      if (!w.Encode(w.audio, w.audioStream, w.sound, error)) return false;
    }
  }
  // A null frame makes the encoder release the packets it held back, which must be in the file
  // before the trailer.
  if (!w.Encode(w.video, w.videoStream, nullptr, error)) return false;
  if (w.audio && !w.Encode(w.audio, w.audioStream, nullptr, error)) return false;
  code = av_write_trailer(w.format);
  if (code < 0) {
    error = "cannot finish the MP4: " + ErrorText(code);
    return false;
  }
  return true;
}

}  // namespace velk
