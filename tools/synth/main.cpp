// Renders the game's sounds and music from their recipes to Ogg Vorbis files:
//   sawdust-synth RECIPES.json OUT_DIR
#include <vorbis/vorbisenc.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <exception>
#include <filesystem>
#include <optional>
#include <string>

#include "Synth.h"
#include "platform/files/RegularFile.h"

namespace {

// Reads a recipe book, has synth::RenderAll turn all of it into mono samples, then encodes each
// sound into its own file in the output directory. Rendering finishes before the first file is
// opened, so a malformed recipe writes nothing, while a failed write stops the run and leaves the
// earlier files in place. Within WriteOgg, samples become Vorbis packets, packets are gathered
// into Ogg pages, and pages go to disk. The exit code is 2 for bad arguments or recipes and 1 for
// a failed write.
bool WriteOgg(const synth::Rendered& sound, const std::string& path, float quality) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    vorbis_info info;
    vorbis_info_init(&info);
    if (vorbis_encode_init_vbr(&info, 1, synth::kRate, quality) != 0) {
        std::fclose(file);
        return false;
    }
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_comment_add_tag(&comment, "TITLE", sound.name.c_str());
    vorbis_dsp_state dsp;
    vorbis_block block;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    // A fixed serial number keeps the files the same from build to build.
    ogg_stream_init(&stream, 0x5A3D);
    ogg_packet header, commentPacket, codebook;
    // A decoder needs these three packets before any audio, in this order.
    vorbis_analysis_headerout(&dsp, &comment, &header, &commentPacket, &codebook);
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &commentPacket);
    ogg_stream_packetin(&stream, &codebook);
    ogg_page page;
    bool ok = true;
    // After one failed write ok stays false and later writes are skipped, but encoding runs on so
    // that the cleanup below is still reached.
    auto write = [&](const ogg_page& p) {
        ok = ok && std::fwrite(p.header, 1, static_cast<size_t>(p.header_len), file) == static_cast<size_t>(p.header_len);
        ok = ok && std::fwrite(p.body, 1, static_cast<size_t>(p.body_len), file) == static_cast<size_t>(p.body_len);
    };
    while (ogg_stream_flush(&stream, &page) != 0) write(page);

    const size_t chunk = 4096;
    size_t at = 0;
    bool end = false;
    while (!end) {
        // 10000 samples go in as 4096, 4096 and 1808; the fourth pass gets n = 0, which tells the
        // encoder that the stream is over.
        const size_t n = std::min(chunk, sound.samples.size() - at);
        if (n > 0) {
            float** buffer = vorbis_analysis_buffer(&dsp, static_cast<int>(n));
            for (size_t i = 0; i < n; ++i) buffer[0][i] = sound.samples[at + i];
            at += n;
        }
        vorbis_analysis_wrote(&dsp, static_cast<int>(n)); // 0: the end of the stream
        // One chunk may complete several blocks or none, so the encoder is drained before more
        // samples go in.
        while (vorbis_analysis_blockout(&dsp, &block) == 1) {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&dsp, &packet) != 0) {
                ogg_stream_packetin(&stream, &packet);
                while (ogg_stream_pageout(&stream, &page) != 0) {
                    write(page);
                    if (ogg_page_eos(&page)) end = true;
                }
            }
        }
        // Ends the loop even if no page marked as the last came out above; the flush below writes
        // what remains.
        if (n == 0) end = true;
    }
    while (ogg_stream_flush(&stream, &page) != 0) write(page);
    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    // Closing comes first so it happens even after a failed write, and an error while flushing
    // buffered data counts as failure too.
    return std::fclose(file) == 0 && ok;
}

} // namespace

int main(int argc, char** argv) {
    // Vorbis's quality, -0.1 to 1: the desktop's 0.4; the browser build, which downloads the
    // music, asks for less.
    float quality = 0.4f;
    // The option is recognised only in front of the two paths; anywhere else the count check below
    // prints the usage.
    if (argc == 5 && std::string(argv[1]) == "--quality") {
        char* end = nullptr;
        const float q = std::strtof(argv[2], &end);
        // Refuses text with no number, trailing characters as in "0.4x", and NaN, which fails both
        // comparisons.
        if (end == argv[2] || *end != '\0' || !(q >= -0.1f && q <= 1.0f)) {
            std::fprintf(stderr, "sawdust-synth: --quality takes a number from -0.1 to 1, not \"%s\"\n", argv[2]);
            return 2;
        }
        quality = q;
        // Shifts the arguments so that argv[1] and argv[2] are the two paths with or without the
        // option.
        argv += 2;
        argc -= 2;
    }
    if (argc != 3) {
        std::fprintf(stderr, "usage: sawdust-synth [--quality Q] RECIPES.json OUT_DIR\n");
        return 2;
    }
    nlohmann::json book;
    try {
        // Opened without blocking: a FIFO or a device named by mistake is refused, not waited on.
        std::string why;
        const std::optional<std::string> text = platform::ReadRegularFile(argv[1], 16u << 20, why);
        if (!text) {
            std::fprintf(stderr, "sawdust-synth: %s: %s\n", argv[1], why.c_str());
            return 2;
        }
        book = nlohmann::json::parse(*text);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "sawdust-synth: %s is not valid JSON: %s\n", argv[1], e.what());
        return 2;
    }
    std::vector<synth::Rendered> sounds;
    try {
        sounds = synth::RenderAll(book);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "sawdust-synth: %s: %s\n", argv[1], e.what());
        return 2;
    }
    std::error_code ec;
    // An error here is not reported by itself; it shows when WriteOgg cannot open its file.
    std::filesystem::create_directories(argv[2], ec);
    for (const auto& sound : sounds) {
        const std::string path = std::string(argv[2]) + "/" + sound.name + ".ogg";
        if (!WriteOgg(sound, path, quality)) {
            std::fprintf(stderr, "sawdust-synth: cannot write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
