#include "host/movie_player.h"

extern "C" {
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
}

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "host/audio_mixer.h"
#include "host/file.h"
#include "host/movie_codecs.h"

namespace host {

namespace {

// The codec functions, once an open or a write has found the libraries there.
const MovieCodecs& MovieLib()
{
    return *GetMovieCodecs(nullptr);
}

using Clock = std::chrono::steady_clock;
// The sound track is decoded whole into one buffer; a longer track plays its start only.
constexpr size_t kMaxSoundBytes = 64u * 1024 * 1024;
constexpr size_t kQueuedFrames = 3;

struct Decoder {
    AVFormatContext* format = nullptr;
    AVCodecContext* codec = nullptr;
    int stream = -1;

    ~Decoder()
    {
        MovieLib().avcodec_free_context(&codec);
        MovieLib().avformat_close_input(&format);
    }
    bool Open(const std::string& path, AVMediaType type, std::string* error)
    {
        if (MovieLib().avformat_open_input(&format, path.c_str(), nullptr, nullptr) != 0) {
            if (error) *error = "movie does not open: " + path;
            return false;
        }
        if (MovieLib().avformat_find_stream_info(format, nullptr) < 0) {
            if (error) *error = "movie streams unreadable: " + path;
            return false;
        }
        const AVCodec* found = nullptr;
        stream = MovieLib().av_find_best_stream(format, type, -1, -1, &found, 0);
        if (stream < 0 || found == nullptr) {
            if (error) *error = type == AVMEDIA_TYPE_VIDEO ? "movie has no video stream: " + path : "no audio";
            return false;
        }
        codec = MovieLib().avcodec_alloc_context3(found);
        if (codec == nullptr || MovieLib().avcodec_parameters_to_context(codec, format->streams[stream]->codecpar) < 0 ||
            MovieLib().avcodec_open2(codec, found, nullptr) < 0) {
            if (error) *error = "movie decoder does not open: " + path;
            return false;
        }
        return true;
    }
    // The next decoded frame of the stream; false at the end or on an error.
    bool Next(AVFrame* frame, AVPacket* packet)
    {
        for (;;) {
            const int got = MovieLib().avcodec_receive_frame(codec, frame);
            if (got == 0) return true;
            if (got != AVERROR(EAGAIN)) return false;
            const int read = MovieLib().av_read_frame(format, packet);
            if (read < 0) {
                MovieLib().avcodec_send_packet(codec, nullptr);  // drain what the decoder holds
                continue;
            }
            if (packet->stream_index == stream && MovieLib().avcodec_send_packet(codec, packet) < 0) {
                MovieLib().av_packet_unref(packet);
                return false;
            }
            MovieLib().av_packet_unref(packet);
        }
    }
};

float SampleAt(const AVFrame* frame, int channel, int index)
{
    const auto format = AVSampleFormat(frame->format);
    const bool planar = MovieLib().av_sample_fmt_is_planar(format) != 0;
    const int channels = frame->ch_layout.nb_channels;
    const uint8_t* base = planar ? frame->extended_data[channel] : frame->extended_data[0];
    const int at = planar ? index : index * channels + channel;
    switch (MovieLib().av_get_packed_sample_fmt(format)) {
    case AV_SAMPLE_FMT_FLT: return reinterpret_cast<const float*>(base)[at];
    case AV_SAMPLE_FMT_DBL: return float(reinterpret_cast<const double*>(base)[at]);
    case AV_SAMPLE_FMT_S16: return reinterpret_cast<const int16_t*>(base)[at] / 32768.0f;
    case AV_SAMPLE_FMT_S32: return float(reinterpret_cast<const int32_t*>(base)[at] / 2147483648.0);
    case AV_SAMPLE_FMT_U8: return (base[at] - 128) / 128.0f;
    default: return 0.0f;
    }
}

}  // namespace

struct MovieState {
    Decoder video;
    std::string path;
    SwsContext* scaler = nullptr;
    int32_t width = 0;
    int32_t height = 0;
    double duration = 0.0;
    double frameTime = 1.0 / 60.0;
    double timeBase = 0.0;
    bool hasAudio = false;
    AudioMixer* mixer = nullptr;

    std::thread thread;
    std::atomic<bool> quit{false};
    mutable std::mutex lock;
    std::condition_variable wake;

    // Guarded by lock.
    bool running = false;
    Clock::time_point startedAt;
    double startPosition = 0.0;
    bool seekPending = false;
    double seekTarget = 0.0;
    std::deque<std::pair<double, std::vector<uint8_t>>> queue;
    std::vector<uint8_t> newest;
    uint64_t serial = 0;
    bool videoEnded = false;
    double lastFrameEnd = 0.0;
    std::unique_ptr<SoundBuffer> sound;
    uint32_t soundBytesPerSecond = 0;
    int32_t attenuation = 0;

    ~MovieState()
    {
        quit = true;
        wake.notify_all();
        if (thread.joinable()) thread.join();
        MovieLib().sws_freeContext(scaler);
    }

    double ClockLocked() const
    {
        if (!running) return startPosition;
        return startPosition + std::chrono::duration<double>(Clock::now() - startedAt).count();
    }
    bool FinishedLocked(double clock) const { return videoEnded && queue.empty() && clock >= lastFrameEnd; }

    void StartSoundLocked()
    {
        if (!sound) return;
        sound->Stop();
        const uint32_t align = sound->Format().BlockAlign();
        const uint64_t at = uint64_t(std::max(0.0, ClockLocked()) * soundBytesPerSecond) / align * align;
        if (running && at < sound->Size()) {
            sound->SetCurrentPosition(uint32_t(at));
            sound->SetAttenuation(attenuation);
            sound->Play(false);
        }
    }

    // Decodes the whole sound track (second reader of the file) into one mixer buffer.
    void DecodeSound()
    {
        Decoder audio;
        if (mixer == nullptr || !audio.Open(path, AVMEDIA_TYPE_AUDIO, nullptr)) return;
        const int channels = std::clamp(audio.codec->ch_layout.nb_channels, 1, 8);
        const int rate = audio.codec->sample_rate;
        std::vector<uint8_t> pcm;
        AVFrame* frame = MovieLib().av_frame_alloc();
        AVPacket* packet = MovieLib().av_packet_alloc();
        while (!quit && pcm.size() < kMaxSoundBytes && audio.Next(frame, packet)) {
            const int frameChannels = std::min(frame->ch_layout.nb_channels, channels);
            for (int i = 0; i < frame->nb_samples; ++i) {
                for (int c = 0; c < channels; ++c) {
                    const float v = c < frameChannels ? SampleAt(frame, c, i) : 0.0f;
                    const auto s = int16_t(std::lrint(std::clamp(v, -1.0f, 1.0f) * 32767.0f));
                    pcm.push_back(uint8_t(s));
                    pcm.push_back(uint8_t(uint16_t(s) >> 8));
                }
            }
        }
        MovieLib().av_packet_free(&packet);
        MovieLib().av_frame_free(&frame);
        const PcmFormat format{uint16_t(channels), uint32_t(rate), 16};
        std::unique_ptr<SoundBuffer> buffer = mixer->CreateBuffer(format, uint32_t(pcm.size()));
        if (!buffer) return;
        buffer->Write(0, pcm);
        std::lock_guard guard(lock);
        sound = std::move(buffer);
        soundBytesPerSecond = format.BytesPerSecond();
        StartSoundLocked();
    }

    bool DecodeVideoFrame(AVFrame* frame, AVPacket* packet, double skipBefore)
    {
        while (video.Next(frame, packet)) {
            const int64_t pts = frame->best_effort_timestamp != AV_NOPTS_VALUE ? frame->best_effort_timestamp : 0;
            const double time = pts * timeBase;
            if (time + frameTime <= skipBefore) continue;
            if (frame->width != width || frame->height != height) return false;  // the size changed mid-file
            scaler = MovieLib().sws_getCachedContext(scaler, width, height, AVPixelFormat(frame->format), width, height,
                                          AV_PIX_FMT_BGRA, SWS_POINT, nullptr, nullptr, nullptr);
            if (scaler == nullptr) return false;
            std::vector<uint8_t> pixels(size_t(width) * height * 4);
            uint8_t* planes[4] = {pixels.data(), nullptr, nullptr, nullptr};
            int strides[4] = {width * 4, 0, 0, 0};
            MovieLib().sws_scale(scaler, frame->data, frame->linesize, 0, height, planes, strides);
            std::lock_guard guard(lock);
            queue.emplace_back(time, std::move(pixels));
            lastFrameEnd = std::max(lastFrameEnd, time + frameTime);
            return true;
        }
        return false;
    }

    void Run()
    {
        DecodeSound();
        AVFrame* frame = MovieLib().av_frame_alloc();
        AVPacket* packet = MovieLib().av_packet_alloc();
        double skipBefore = 0.0;
        while (!quit) {
            bool decode = false;
            {
                std::unique_lock guard(lock);
                if (seekPending) {
                    seekPending = false;
                    skipBefore = seekTarget;
                    queue.clear();
                    videoEnded = false;
                    const AVStream* stream = video.format->streams[video.stream];
                    const int64_t target = int64_t(seekTarget / av_q2d(stream->time_base));
                    MovieLib().av_seek_frame(video.format, video.stream, target, AVSEEK_FLAG_BACKWARD);
                    MovieLib().avcodec_flush_buffers(video.codec);
                }
                const double clock = ClockLocked();
                while (!queue.empty() && (queue.front().first <= clock || newest.empty())) {
                    newest = std::move(queue.front().second);
                    ++serial;
                    queue.pop_front();
                }
                decode = !videoEnded && queue.size() < kQueuedFrames;
                if (!decode) wake.wait_for(guard, std::chrono::milliseconds(2));
            }
            if (decode && !DecodeVideoFrame(frame, packet, skipBefore)) {
                std::lock_guard guard(lock);
                videoEnded = true;
            }
        }
        MovieLib().av_packet_free(&packet);
        MovieLib().av_frame_free(&frame);
    }
};

MoviePlayer::~MoviePlayer() = default;

std::unique_ptr<MoviePlayer> MoviePlayer::Open(const std::string& path, AudioMixer* mixer, std::string* error)
{
    const std::optional<std::string> hostPath = ResolveExistingPath(path);
    if (!hostPath) {
        if (error) *error = "movie not found: " + path;
        return nullptr;
    }
    if (GetMovieCodecs(error) == nullptr) return nullptr;
    auto state = std::make_unique<MovieState>();
    state->path = *hostPath;
    if (!state->video.Open(state->path, AVMEDIA_TYPE_VIDEO, error)) return nullptr;
    const AVStream* stream = state->video.format->streams[state->video.stream];
    state->width = state->video.codec->width;
    state->height = state->video.codec->height;
    if (state->width <= 0 || state->height <= 0 || state->width > kMaxDimension || state->height > kMaxDimension) {
        if (error) *error = "movie frame size refused: " + std::to_string(state->width) + " x " + std::to_string(state->height);
        return nullptr;
    }
    state->timeBase = av_q2d(stream->time_base);
    const AVRational rate = MovieLib().av_guess_frame_rate(state->video.format, const_cast<AVStream*>(stream), nullptr);
    if (rate.num > 0 && rate.den > 0) state->frameTime = av_q2d(av_inv_q(rate));
    if (state->video.format->duration > 0) state->duration = double(state->video.format->duration) / AV_TIME_BASE;
    state->hasAudio = MovieLib().av_find_best_stream(state->video.format, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0) >= 0;
    state->mixer = mixer;
    MovieState* raw = state.get();
    state->thread = std::thread([raw] { raw->Run(); });
    std::unique_ptr<MoviePlayer> player(new MoviePlayer());
    player->state_ = std::move(state);
    return player;
}

int32_t MoviePlayer::Width() const { return state_->width; }
int32_t MoviePlayer::Height() const { return state_->height; }
double MoviePlayer::FrameTime() const { return state_->frameTime; }
bool MoviePlayer::HasAudio() const { return state_->hasAudio; }

double MoviePlayer::Duration() const
{
    std::lock_guard guard(state_->lock);
    if (state_->duration > 0.0 && !(state_->videoEnded && state_->queue.empty())) return state_->duration;
    // A file cut short ends with its last frame.
    return state_->videoEnded ? std::min(state_->duration > 0.0 ? state_->duration : 1e300, state_->lastFrameEnd)
                              : state_->duration;
}

void MoviePlayer::Play()
{
    std::lock_guard guard(state_->lock);
    if (state_->running) return;
    state_->running = true;
    state_->startedAt = Clock::now();
    state_->StartSoundLocked();
    state_->wake.notify_all();
}

void MoviePlayer::Stop()
{
    std::lock_guard guard(state_->lock);
    state_->startPosition = state_->ClockLocked();
    state_->running = false;
    if (state_->sound) state_->sound->Stop();
}

bool MoviePlayer::IsRunning() const
{
    std::lock_guard guard(state_->lock);
    return state_->running;
}

double MoviePlayer::Position() const
{
    const double duration = Duration();
    std::lock_guard guard(state_->lock);
    const double clock = state_->ClockLocked();
    if (state_->FinishedLocked(clock)) return duration;
    return std::min(clock, duration);
}

bool MoviePlayer::SeekTo(double seconds)
{
    std::lock_guard guard(state_->lock);
    state_->seekPending = true;
    state_->seekTarget = std::max(0.0, seconds);
    state_->startPosition = state_->seekTarget;
    state_->startedAt = Clock::now();
    state_->newest.clear();
    state_->StartSoundLocked();
    state_->wake.notify_all();
    return true;
}

void MoviePlayer::SetAttenuation(int32_t attenuation)
{
    std::lock_guard guard(state_->lock);
    state_->attenuation = attenuation;
    if (state_->sound) state_->sound->SetAttenuation(attenuation);
}

bool MoviePlayer::CopyNewestFrame(uint64_t* serial, std::vector<uint8_t>& out)
{
    std::lock_guard guard(state_->lock);
    if (state_->newest.empty() || (serial != nullptr && *serial == state_->serial)) return false;
    out = state_->newest;
    if (serial != nullptr) *serial = state_->serial;
    return true;
}

// ---- writer -------------------------------------------------------------------------------------

bool WriteSampleMovie(const std::string& hostPath, int32_t width, int32_t height, double seconds, std::string* error)
{
    auto fail = [error](const char* what) {
        if (error) *error = what;
        return false;
    };
    if (GetMovieCodecs(error) == nullptr) return false;
    AVFormatContext* format = nullptr;
    if (MovieLib().avformat_alloc_output_context2(&format, nullptr, "asf", hostPath.c_str()) < 0) return fail("no ASF muxer");
    const AVCodec* videoCodec = MovieLib().avcodec_find_encoder(AV_CODEC_ID_WMV2);
    const AVCodec* audioCodec = MovieLib().avcodec_find_encoder(AV_CODEC_ID_WMAV2);
    if (videoCodec == nullptr || audioCodec == nullptr) {
        MovieLib().avformat_free_context(format);
        return fail("no WMV2 or WMA2 encoder");
    }
    AVStream* videoStream = MovieLib().avformat_new_stream(format, nullptr);
    AVStream* audioStream = MovieLib().avformat_new_stream(format, nullptr);
    AVCodecContext* v = MovieLib().avcodec_alloc_context3(videoCodec);
    AVCodecContext* a = MovieLib().avcodec_alloc_context3(audioCodec);
    v->width = width;
    v->height = height;
    v->time_base = AVRational{1, 30};
    v->framerate = AVRational{30, 1};
    v->pix_fmt = AV_PIX_FMT_YUV420P;
    v->bit_rate = 2000000;
    v->gop_size = 15;
    a->sample_rate = 44100;
    a->sample_fmt = AV_SAMPLE_FMT_FLTP;
    MovieLib().av_channel_layout_default(&a->ch_layout, 2);
    a->bit_rate = 128000;
    a->time_base = AVRational{1, 44100};
    if (format->oformat->flags & AVFMT_GLOBALHEADER) {
        v->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        a->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    }
    bool ok = MovieLib().avcodec_open2(v, videoCodec, nullptr) >= 0 && MovieLib().avcodec_open2(a, audioCodec, nullptr) >= 0 &&
              MovieLib().avcodec_parameters_from_context(videoStream->codecpar, v) >= 0 &&
              MovieLib().avcodec_parameters_from_context(audioStream->codecpar, a) >= 0;
    videoStream->time_base = v->time_base;
    audioStream->time_base = a->time_base;
    ok = ok && MovieLib().avio_open(&format->pb, hostPath.c_str(), AVIO_FLAG_WRITE) >= 0 && MovieLib().avformat_write_header(format, nullptr) >= 0;
    AVPacket* packet = MovieLib().av_packet_alloc();
    auto drain = [&](AVCodecContext* codec, AVStream* stream) {
        while (MovieLib().avcodec_receive_packet(codec, packet) == 0) {
            MovieLib().av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
            packet->stream_index = stream->index;
            MovieLib().av_interleaved_write_frame(format, packet);
        }
    };
    AVFrame* frame = MovieLib().av_frame_alloc();
    const int videoFrames = int(seconds * 30);
    const int audioSamples = int(seconds * 44100);
    int sampleAt = 0;
    for (int n = 0; ok && n < videoFrames; ++n) {
        frame->format = v->pix_fmt;
        frame->width = width;
        frame->height = height;
        ok = MovieLib().av_frame_get_buffer(frame, 0) >= 0;
        // Four colour fields whose colours change every frame; the luma plane carries the pattern.
        for (int y = 0; ok && y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                const int field = (x * 2 / width) + 2 * (y * 2 / height);
                frame->data[0][y * frame->linesize[0] + x] = uint8_t(40 + field * 50 + (n * 3) % 40);
            }
        }
        for (int y = 0; ok && y < height / 2; ++y) {
            for (int x = 0; x < width / 2; ++x) {
                frame->data[1][y * frame->linesize[1] + x] = uint8_t(128 + ((x * 4 / width) ? 40 : -40));
                frame->data[2][y * frame->linesize[2] + x] = uint8_t(128 + ((y * 4 / height) ? 40 : -40));
            }
        }
        frame->pts = n;
        ok = ok && MovieLib().avcodec_send_frame(v, frame) >= 0;
        MovieLib().av_frame_unref(frame);
        drain(v, videoStream);
        // The tone follows the video to the same time.
        while (ok && sampleAt < std::min(audioSamples, (n + 1) * 44100 / 30)) {
            frame->format = a->sample_fmt;
            frame->nb_samples = a->frame_size;
            MovieLib().av_channel_layout_copy(&frame->ch_layout, &a->ch_layout);
            frame->sample_rate = a->sample_rate;
            ok = MovieLib().av_frame_get_buffer(frame, 0) >= 0;
            for (int i = 0; ok && i < a->frame_size; ++i) {
                const float s = 0.3f * float(std::sin(2.0 * M_PI * 440.0 * (sampleAt + i) / 44100.0));
                reinterpret_cast<float*>(frame->data[0])[i] = s;
                reinterpret_cast<float*>(frame->data[1])[i] = s;
            }
            frame->pts = sampleAt;
            sampleAt += a->frame_size;
            ok = ok && MovieLib().avcodec_send_frame(a, frame) >= 0;
            MovieLib().av_frame_unref(frame);
            drain(a, audioStream);
        }
    }
    if (ok) {
        MovieLib().avcodec_send_frame(v, nullptr);
        drain(v, videoStream);
        MovieLib().avcodec_send_frame(a, nullptr);
        drain(a, audioStream);
        ok = MovieLib().av_write_trailer(format) >= 0;
    }
    MovieLib().av_frame_free(&frame);
    MovieLib().av_packet_free(&packet);
    MovieLib().avcodec_free_context(&v);
    MovieLib().avcodec_free_context(&a);
    if (format->pb != nullptr) MovieLib().avio_closep(&format->pb);
    MovieLib().avformat_free_context(format);
    return ok || fail("movie encoding failed");
}

}  // namespace host
