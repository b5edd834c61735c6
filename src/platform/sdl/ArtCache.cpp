#include "platform/sdl/ArtCache.h"

#include <SDL.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <vector>

#include "engine/Log.h"
#include "platform/files/RegularFile.h"

namespace sawdust {

namespace {

// Blending for premultiplied colour: src + dst * (1 - srcAlpha).
SDL_BlendMode PremultipliedBlend() {
    return SDL_ComposeCustomBlendMode(SDL_BLENDFACTOR_ONE, SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA,
                                      SDL_BLENDOPERATION_ADD, SDL_BLENDFACTOR_ONE,
                                      SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA, SDL_BLENDOPERATION_ADD);
}

// Some renderers (the software one) cannot blend premultiplied colour; ask once.
bool SupportsPremultiplied(SDL_Renderer* renderer) {
    SDL_Texture* probe = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, 1, 1);
    if (!probe) return false;
    // SDL reports an unsupported blend mode when it is set on a texture, so one pixel is enough to
    // find out.
    const bool ok = SDL_SetTextureBlendMode(probe, PremultipliedBlend()) == 0;
    SDL_DestroyTexture(probe);
    return ok;
}

// FNV-1a, 64 bits.
uint64_t HashBytes(const char* data, size_t size) {
    uint64_t h = 0xcbf29ce484222325ull;
    // The cast matters: a signed char above 0x7f would be sign-extended and change the hash.
    for (size_t i = 0; i < size; ++i) h = (h ^ static_cast<unsigned char>(data[i])) * 0x100000001b3ull;
    return h;
}

bool AllOpaque(const uint32_t* pixels, size_t count) {
    uint32_t alpha = 0xFF000000u;
    for (size_t i = 0; i < count; ++i) alpha &= pixels[i];
    return alpha == 0xFF000000u;
}

// The same over whole pixels, a disk entry's check: four interleaved lanes (pixel i feeds lane
// i % 4), folded together at the end, so a full-window picture is checked in a fraction of the
// time one chain of multiplications takes.
uint64_t HashPixels(const uint32_t* pixels, size_t count) {
    uint64_t lane[4] = {0xcbf29ce484222325ull, 0xcbf29ce484222325ull, 0xcbf29ce484222325ull, 0xcbf29ce484222325ull};
    size_t i = 0;
    for (; i + 4 <= count; i += 4) {
        for (int k = 0; k < 4; ++k) lane[k] = (lane[k] ^ pixels[i + k]) * 0x100000001b3ull;
    }
    for (; i < count; ++i) lane[i % 4] = (lane[i % 4] ^ pixels[i]) * 0x100000001b3ull;
    uint64_t h = 0xcbf29ce484222325ull;
    for (uint64_t l : lane) h = (h ^ l) * 0x100000001b3ull;
    return h;
}

// A disk entry: this header, then width * height pixels as the texture takes them.
struct DiskHeader {
    // The struct is written and read as raw memory, in the machine's byte order. Any change to its
    // fields or to the pixel layout needs a new kDiskMagic, or old entries would be taken for new
    // ones.
    char magic[8];
    uint32_t width;
    uint32_t height;
    uint64_t check; // HashPixels of the pixels
};
constexpr char kDiskMagic[8] = {'S', 'D', 'A', 'R', 'T', '0', '0', '1'};
constexpr uint32_t kMaxDiskSide = 8192;
// The art is a few kilobytes of SVG a picture; past this a file is not one of ours.
constexpr size_t kMaxSvgBytes = 16u << 20;

void Unpremultiply(uint32_t* pixels, int count) {
    for (int i = 0; i < count; ++i) {
        const uint32_t p = pixels[i];
        const uint32_t a = p >> 24;
        // Alpha 0 would divide by zero, and at 255 the colour is the same in both forms.
        if (a == 0 || a == 255) continue;
        // Rounds to nearest: colour 64 at alpha 128 gives (16320 + 64) / 128 = 128. The limit
        // catches a colour larger than its alpha, which would spill into the next channel.
        auto un = [a](uint32_t c) { return std::min<uint32_t>(255, (c * 255 + a / 2) / a); };
        pixels[i] = (a << 24) | (un((p >> 16) & 0xFF) << 16) | (un((p >> 8) & 0xFF) << 8) | un(p & 0xFF);
    }
}

// A locked streaming texture of SDL's software renderer is the surface it draws from; anywhere
// else it is a staging copy beside the texture, so the pixels go through UpdateTexture there.
bool LocksInPlace(SDL_Renderer* renderer) {
    SDL_RendererInfo info{};
    return SDL_GetRendererInfo(renderer, &info) == 0 && info.name && std::strcmp(info.name, "software") == 0;
}

// The size part of a disk entry's name: a whole picture's bucket, or a crop's density and cells.
struct SizeText {
    char text[64];
};

SizeText SizeKey(int bucket) {
    SizeText key{};
    std::snprintf(key.text, sizeof key.text, "%d", bucket);
    return key;
}

SizeText SizeKey(const ArtCrop& crop) {
    SizeText key{};
    std::snprintf(key.text, sizeof key.text, "%dx%d-%d.%d.%d.%d-of%d", crop.virtualWidth, crop.virtualHeight, crop.x0,
                  crop.y0, crop.x1, crop.y1, ArtCrop::kGrid);
    return key;
}

bool ReadDiskHeader(std::ifstream& in, DiskHeader& header) {
    if (!in.read(reinterpret_cast<char*>(&header), sizeof header)) return false;
    if (std::memcmp(header.magic, kDiskMagic, sizeof kDiskMagic) != 0) return false;
    return header.width != 0 && header.height != 0 && header.width <= kMaxDiskSide && header.height <= kMaxDiskSide;
}

} // namespace

ArtCache::ArtCache(SDL_Renderer* renderer, std::string artDir, std::string diskDir)
    : m_Renderer(renderer), m_ArtDir(std::move(artDir)), m_DiskDir(std::move(diskDir)),
      m_Premultiplied(SupportsPremultiplied(renderer)), m_InPlace(LocksInPlace(renderer)) {
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(renderer, &info) == 0 && info.max_texture_width > 0 && info.max_texture_height > 0) {
        m_MaxTextureSide = std::min(info.max_texture_width, info.max_texture_height);
    }
}

ArtCache::~ArtCache() {
    // The placeholder is not in the list, so Clear leaves it and it is destroyed on its own.
    Clear();
    if (m_Placeholder.texture) SDL_DestroyTexture(m_Placeholder.texture);
}

int ArtCache::BucketFor(float pixels) { return ArtBucket(pixels, kWholeArtMaxBucket); }

void ArtCache::SetViewScale(float pixelsPerUnit) {
    if (pixelsPerUnit <= 0.0f) return;
    if (m_ViewScale > 0.0f) {
        const float ratio = pixelsPerUnit / m_ViewScale;
        // From a scale of 100, a change to 149 keeps the textures and 150 drops them. The old
        // scale is kept on this return, so many small changes add up against it instead of
        // slipping through one by one.
        if (ratio < 1.5f && ratio > 1.0f / 1.5f) return;
        Clear();
    }
    m_ViewScale = pixelsPerUnit;
}

void ArtCache::Clear() {
    for (Entry& e : m_Lru) SDL_DestroyTexture(e.art.texture);
    ++m_Releases;
    m_Lru.clear();
    m_Index.clear();
    m_Crops.clear();
    m_Bytes = 0;
}

ArtCache::Source& ArtCache::Find(const std::string& name) {
    Source& source = m_Sources[name];
    if (!source.hashed && !m_DiskDir.empty()) {
        source.hashed = true;
        std::string why;
        const std::optional<std::string> bytes = platform::ReadRegularFile(m_ArtDir + "/" + name + ".svg", kMaxSvgBytes, why);
        if (bytes) source.hash = bytes->empty() ? 0 : HashBytes(bytes->data(), bytes->size());
    }
    return source;
}

ArtCache::Source& ArtCache::Load(const std::string& name) {
    Source& source = Find(name);
    if (source.loaded) return source;
    source.loaded = true;
    const std::string path = m_ArtDir + "/" + name + ".svg";
    std::string error;
    // The picture's library opens the file itself, blocking.
    if (platform::CheckRegularFile(path, error)) source.picture = SvgPicture::Load(path, &error);
    if (!source.picture) engine::Log::Warning("art: cannot load " + path + ": " + error + " (drawing a placeholder)");
    return source;
}

ArtTexture ArtCache::Rasterize(const Source& source, const std::string& name, int bucket) {
    const double width = source.picture->Width(), height = source.picture->Height();
    const double longest = std::max(width, height);
    const int w = std::max(1, static_cast<int>(std::lround(bucket * width / longest)));
    const int h = std::max(1, static_cast<int>(std::lround(bucket * height / longest)));

    std::string error;
    if (!source.picture->Rasterize(w, h, m_Pixels, &error)) {
        engine::Log::Warning("art: cannot draw " + name + ".svg: " + error + " (drawing a placeholder)");
        return {};
    }
    return Keep(source, name, SizeKey(bucket).text, w, h);
}

ArtTexture ArtCache::RasterizeCrop(const Source& source, const std::string& name, const ArtCrop& crop) {
    // The crop's pixel edges, in the picture's own units.
    const double sx = source.picture->Width() / crop.virtualWidth, sy = source.picture->Height() / crop.virtualHeight;
    const int x0 = ArtCrop::Edge(crop.virtualWidth, crop.x0), y0 = ArtCrop::Edge(crop.virtualHeight, crop.y0);
    const int w = crop.PixelWidth(), h = crop.PixelHeight();
    std::string error;
    if (!source.picture->RasterizeRegion(x0 * sx, y0 * sy, w * sx, h * sy, w, h, m_Pixels, &error)) {
        engine::Log::Warning("art: cannot draw part of " + name + ".svg: " + error + " (drawing a placeholder)");
        return {};
    }
    return Keep(source, name, SizeKey(crop).text, w, h);
}

ArtTexture ArtCache::Keep(const Source& source, const std::string& name, const char* size, int w, int h) {
    if (!m_Premultiplied) Unpremultiply(m_Pixels.data(), w * h);
    if (source.hash != 0) WriteDisk(DiskPath(name, source, size), w, h);
    ArtTexture art = Upload(name, w, h);
    if (art.texture) ++m_Rasterizations;
    return art;
}

std::string ArtCache::DiskPath(const std::string& name, const Source& source, const char* size) const {
    char key[96];
    std::snprintf(key, sizeof key, "-%016llx-%s%s.px", static_cast<unsigned long long>(source.hash), size,
                  m_Premultiplied ? "p" : "s");
    return m_DiskDir + "/" + name + key;
}

ArtTexture ArtCache::FromDisk(const std::string& name, const std::string& path, int w, int h) {
    ArtTexture art;
    if (m_InPlace) {
        art = ReadDiskInPlace(name, path, w, h);
    } else {
        int readW = 0, readH = 0;
        if (!ReadDisk(path, readW, readH) || (w != 0 && (readW != w || readH != h))) return {};
        art = Upload(name, readW, readH);
    }
    if (art.texture) MarkUsed(path);
    return art;
}

void ArtCache::MarkUsed(const std::string& path) {
    // An entry's time is when it was last used, so trimming keeps what the game draws. Brought
    // up to date once a day at most: a launch touches no file it read the day before.
    std::error_code ec;
    const auto now = std::filesystem::file_time_type::clock::now();
    const auto written = std::filesystem::last_write_time(path, ec);
    if (!ec && now - written > std::chrono::hours(24)) std::filesystem::last_write_time(path, now, ec);
}

void ArtCache::TrimDisk(uintmax_t keepBytes) const {
    if (m_DiskDir.empty()) return;
    struct Kept {
        std::filesystem::path path;
        std::filesystem::file_time_type used;
        uintmax_t bytes;
    };
    std::vector<Kept> entries;
    uintmax_t total = 0;
    std::error_code ec;
    for (auto it = std::filesystem::directory_iterator(m_DiskDir, ec); !ec && it != std::filesystem::directory_iterator();
         it.increment(ec)) {
        // Ours only: finished entries and what a write cut short left behind.
        const std::string file = it->path().filename().string();
        const bool entry = file.size() > 3 && file.compare(file.size() - 3, 3, ".px") == 0;
        const bool part = file.size() > 5 && file.compare(file.size() - 5, 5, ".part") == 0;
        std::error_code one;
        if ((!entry && !part) || !it->is_regular_file(one)) continue;
        const uintmax_t bytes = it->file_size(one);
        const auto used = it->last_write_time(one);
        if (one) continue;
        entries.push_back({it->path(), used, bytes});
        total += bytes;
    }
    if (total <= keepBytes) return;
    // The least recently used go first, until what is left fits.
    std::sort(entries.begin(), entries.end(), [](const Kept& a, const Kept& b) { return a.used < b.used; });
    for (const Kept& e : entries) {
        if (total <= keepBytes) break;
        std::error_code one;
        if (std::filesystem::remove(e.path, one)) total -= e.bytes;
    }
}

bool ArtCache::ReadDisk(const std::string& path, int& w, int& h) {
    std::string why;
    if (!platform::CheckRegularFile(path, why)) return false; // a FIFO there would hold the window
    std::ifstream in(path, std::ios::binary);
    DiskHeader header{};
    if (!ReadDiskHeader(in, header)) return false;
    const size_t count = static_cast<size_t>(header.width) * header.height;
    m_Pixels.resize(count);
    if (!in.read(reinterpret_cast<char*>(m_Pixels.data()), static_cast<std::streamsize>(count * 4))) return false;
    if (in.peek() != std::ifstream::traits_type::eof()) return false; // longer than it says: not ours
    if (HashPixels(m_Pixels.data(), count) != header.check) return false;
    w = static_cast<int>(header.width);
    h = static_cast<int>(header.height);
    return true;
}

ArtTexture ArtCache::ReadDiskInPlace(const std::string& name, const std::string& path, int expectW, int expectH) {
    // Straight from the file into the texture: the wall's pixels are never held twice, not
    // even for the moment of the copy.
    std::string why;
    if (!platform::CheckRegularFile(path, why)) return {}; // a FIFO there would hold the window
    std::ifstream in(path, std::ios::binary);
    DiskHeader header{};
    if (!ReadDiskHeader(in, header)) return {};
    const int w = static_cast<int>(header.width), h = static_cast<int>(header.height);
    if (expectW != 0 && (w != expectW || h != expectH)) return {};
    ArtTexture art;
    art.texture = SDL_CreateTexture(m_Renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, w, h);
    if (!art.texture) {
        engine::Log::Warning("art: no texture for " + name + ": " + SDL_GetError());
        return {};
    }
    void* pixels = nullptr;
    int pitch = 0;
    bool ok = SDL_LockTexture(art.texture, nullptr, &pixels, &pitch) == 0;
    if (ok) {
        const size_t count = static_cast<size_t>(w) * static_cast<size_t>(h);
        ok = pitch == w * 4 && in.read(static_cast<char*>(pixels), static_cast<std::streamsize>(count * 4)) &&
             in.peek() == std::ifstream::traits_type::eof() &&
             HashPixels(static_cast<const uint32_t*>(pixels), count) == header.check;
        if (ok) art.opaque = AllOpaque(static_cast<const uint32_t*>(pixels), count);
        SDL_UnlockTexture(art.texture);
    }
    if (!ok) {
        // Damaged, short, or not ours: rebuilt from the picture.
        SDL_DestroyTexture(art.texture);
        return {};
    }
    Finish(art, w, h, nullptr);
    return art;
}

void ArtCache::Finish(ArtTexture& art, int w, int h, const uint32_t* pixels) const {
    if (pixels) art.opaque = AllOpaque(pixels, static_cast<size_t>(w) * static_cast<size_t>(h));
    SDL_SetTextureScaleMode(art.texture, SDL_ScaleModeLinear);
    SDL_SetTextureBlendMode(art.texture, m_Premultiplied ? PremultipliedBlend() : SDL_BLENDMODE_BLEND);
    art.width = w;
    art.height = h;
    art.premultiplied = m_Premultiplied;
}

void ArtCache::WriteDisk(const std::string& path, int w, int h) const {
    // Written aside and renamed into place, so a reader never sees half an entry. A cache
    // that cannot be written costs the next launch time, nothing more.
    std::error_code ignored;
    std::filesystem::create_directories(m_DiskDir, ignored);
    // The process id keeps two running copies of the program from writing the same part file.
    const std::string part = path + "." + std::to_string(getpid()) + ".part";
    DiskHeader header{};
    std::memcpy(header.magic, kDiskMagic, sizeof kDiskMagic);
    header.width = static_cast<uint32_t>(w);
    header.height = static_cast<uint32_t>(h);
    const size_t count = static_cast<size_t>(w) * static_cast<size_t>(h);
    header.check = HashPixels(m_Pixels.data(), count);
    {
        std::ofstream out(part, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(&header), sizeof header);
        out.write(reinterpret_cast<const char*>(m_Pixels.data()), static_cast<std::streamsize>(count * 4));
        // Flushing brings out errors such as a full disk while the entry can still be dropped. A
        // failed open or an earlier failed write shows here as well, since the stream keeps its
        // error state.
        if (!out.flush()) {
            out.close();
            std::filesystem::remove(part, ignored);
            return;
        }
    }
    // The block above has closed the stream by now. The rename replaces an entry of the same name
    // in one step.
    std::filesystem::rename(part, path, ignored);
    // The rename sets the code anew, so an error left by create_directories does not count here.
    if (ignored) std::filesystem::remove(part, ignored);
}

ArtTexture ArtCache::Upload(const std::string& name, int w, int h) {
    ArtTexture art;
    art.texture = SDL_CreateTexture(m_Renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, w, h);
    if (art.texture) {
        SDL_UpdateTexture(art.texture, nullptr, m_Pixels.data(), w * 4);
        Finish(art, w, h, m_Pixels.data());
        // The texture has its own copy now. A big picture's pixels (the wall) are not kept
        // twice: only a small buffer stays for the next picture.
        if (m_Pixels.capacity() > kKeptPixels) std::vector<uint32_t>().swap(m_Pixels);
    } else {
        engine::Log::Warning("art: no texture for " + name + ": " + SDL_GetError());
    }
    return art;
}

ArtTexture ArtCache::Placeholder() {
    // Made once and shared by all names. If the texture could not be created, the next call tries
    // again.
    if (m_Placeholder.texture) return m_Placeholder;
    // A grey card with a darker frame and diagonals: visible, and clearly not art.
    constexpr int kSize = 64;
    std::vector<uint32_t> pixels(kSize * kSize);
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            const bool frame = x < 3 || y < 3 || x >= kSize - 3 || y >= kSize - 3;
            // Each diagonal is three pixels wide; the second one runs where x + y is about 63.
            const bool diagonal = std::abs(x - y) <= 1 || std::abs(x + y - (kSize - 1)) <= 1;
            pixels[y * kSize + x] = frame || diagonal ? 0xFF5A5A5Au : 0xFFB4B4B4u;
        }
    }
    m_Placeholder.texture = SDL_CreateTexture(m_Renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, kSize, kSize);
    if (m_Placeholder.texture) {
        SDL_UpdateTexture(m_Placeholder.texture, nullptr, pixels.data(), kSize * 4);
        SDL_SetTextureScaleMode(m_Placeholder.texture, SDL_ScaleModeLinear);
        // Every pixel is opaque, so plain blending is right whether or not the renderer takes
        // premultiplied colour.
        SDL_SetTextureBlendMode(m_Placeholder.texture, SDL_BLENDMODE_BLEND);
        m_Placeholder.width = kSize;
        m_Placeholder.height = kSize;
    }
    return m_Placeholder;
}

void ArtCache::Touch(Lru::iterator it) {
    // Splicing moves the node itself, so the iterators stored in m_Index stay valid.
    if (it != m_Lru.begin()) m_Lru.splice(m_Lru.begin(), m_Lru, it);
}

void ArtCache::Drop(Lru::iterator it) {
    if (it->cropped) {
        auto& crops = m_Crops[it->name];
        crops.erase(it->crop);
        if (crops.empty()) m_Crops.erase(it->name);
    } else {
        auto& buckets = m_Index[it->name];
        buckets.erase(it->bucket);
        if (buckets.empty()) m_Index.erase(it->name);
    }
    m_Bytes -= it->bytes;
    SDL_DestroyTexture(it->art.texture);
    ++m_Releases;
    m_Lru.erase(it);
}

void ArtCache::EvictOver(size_t budget) {
    // Keep the most recent entry even when it alone is over budget.
    while (m_Bytes > budget && m_Lru.size() > 1) Drop(std::prev(m_Lru.end()));
}

void ArtCache::Insert(Entry entry) {
    entry.bytes = static_cast<size_t>(entry.art.width) * static_cast<size_t>(entry.art.height) * 4;
    m_Lru.push_front(std::move(entry));
    const Entry& front = m_Lru.front();
    if (front.cropped) {
        auto& crops = m_Crops[front.name];
        crops[front.crop] = m_Lru.begin();
        // The least recently used crops of this picture go first.
        for (auto it = std::prev(m_Lru.end()); crops.size() > kCropsPerPicture && it != m_Lru.begin();) {
            const auto victim = it--;
            if (victim->cropped && victim->name == front.name) Drop(victim);
        }
    } else {
        m_Index[front.name][front.bucket] = m_Lru.begin();
    }
    m_Bytes += m_Lru.front().bytes;
    EvictOver(kBudgetBytes);
}

ArtTexture ArtCache::Get(const std::string& name, float pixels) {
    const int bucket = BucketFor(pixels);
    auto indexed = m_Index.find(name);
    if (indexed != m_Index.end()) {
        // The smallest cached copy at least as large as needed.
        auto it = indexed->second.lower_bound(bucket);
        if (it != indexed->second.end()) {
            Touch(it->second);
            return it->second->art;
        }
    }
    ArtTexture art;
    Source& found = Find(name);
    if (found.hash != 0) art = FromDisk(name, DiskPath(name, found, SizeKey(bucket).text), 0, 0);
    if (!art.texture) {
        Source& source = Load(name);
        if (!source.picture) return Placeholder();
        art = Rasterize(source, name, bucket);
        if (!art.texture) return GiveUp(source);
    }
    Entry entry;
    entry.name = name;
    entry.bucket = bucket;
    entry.art = art;
    Insert(std::move(entry));
    return art;
}

ArtTexture ArtCache::GetCrop(const std::string& name, const ArtCrop& crop) {
    const int w = crop.PixelWidth(), h = crop.PixelHeight();
    if (w < 1 || h < 1 || (m_MaxTextureSide > 0 && (w > m_MaxTextureSide || h > m_MaxTextureSide))) return {};
    auto indexed = m_Crops.find(name);
    if (indexed != m_Crops.end()) {
        auto it = indexed->second.find(crop);
        if (it != indexed->second.end()) {
            Touch(it->second);
            return it->second->art;
        }
    }
    ArtTexture art;
    Source& found = Find(name);
    if (found.hash != 0) art = FromDisk(name, DiskPath(name, found, SizeKey(crop).text), w, h);
    if (!art.texture) {
        Source& source = Load(name);
        if (!source.picture) return Placeholder();
        art = RasterizeCrop(source, name, crop);
        if (!art.texture) return GiveUp(source);
    }
    Entry entry;
    entry.name = name;
    entry.cropped = true;
    entry.crop = crop;
    entry.art = art;
    Insert(std::move(entry));
    return art;
}

ArtTexture ArtCache::GiveUp(Source& source) {
    // Logged once; from now on the picture is a placeholder.
    source.picture.reset();
    source.hash = 0;
    return Placeholder();
}

} // namespace sawdust
