// The movie codec libraries, opened when the first movie is opened or written rather than when the
// program starts: they and the libraries they bring take a large share of the program's start-up,
// and no screen before the boot movie needs them. Only the movie player includes this.
#pragma once

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

#include <string>

namespace host {

// The functions the movie player calls, by their library names.
#define ZV_MOVIE_CODEC_FUNCTIONS(X)                                                                  \
    X(av_channel_layout_copy) X(av_channel_layout_default) X(av_find_best_stream) X(av_frame_alloc) \
    X(av_frame_free) X(av_frame_get_buffer) X(av_frame_unref) X(av_get_packed_sample_fmt)           \
    X(av_guess_frame_rate) X(av_interleaved_write_frame) X(av_packet_alloc) X(av_packet_free)       \
    X(av_packet_rescale_ts) X(av_packet_unref) X(av_read_frame) X(av_sample_fmt_is_planar)          \
    X(av_seek_frame) X(av_write_trailer) X(avcodec_alloc_context3) X(avcodec_find_encoder)          \
    X(avcodec_flush_buffers) X(avcodec_free_context) X(avcodec_open2)                               \
    X(avcodec_parameters_from_context) X(avcodec_parameters_to_context) X(avcodec_receive_frame)    \
    X(avcodec_receive_packet) X(avcodec_send_frame) X(avcodec_send_packet)                          \
    X(avformat_alloc_output_context2) X(avformat_close_input) X(avformat_find_stream_info)          \
    X(avformat_free_context) X(avformat_new_stream) X(avformat_open_input) X(avformat_write_header) \
    X(avio_closep) X(avio_open) X(sws_freeContext) X(sws_getCachedContext) X(sws_scale)

struct MovieCodecs {
#define ZV_MOVIE_CODEC_POINTER(name) decltype(&::name) name = nullptr;
    ZV_MOVIE_CODEC_FUNCTIONS(ZV_MOVIE_CODEC_POINTER)
#undef ZV_MOVIE_CODEC_POINTER
};

// The codec functions, the libraries opened on the first call (from any thread); null, with the
// reason in `error`, when a library or one of its functions is missing. The libraries stay open
// until the program ends.
const MovieCodecs* GetMovieCodecs(std::string* error);

}  // namespace host
