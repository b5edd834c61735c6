#pragma once
#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <vector>
#include <unordered_map>

#include "platform/app/ArtCrop.h"
#include "platform/app/SvgPicture.h"

struct SDL_Renderer;
struct SDL_Texture;

namespace sawdust {

// A texture ready to draw. Premultiplied textures want their tint premultiplied too.
struct ArtTexture {
    SDL_Texture* texture = nullptr;
    int width = 0;
    int height = 0;
    bool premultiplied = false;
    bool opaque = false; // every texel's alpha is full: whatever it covers need not be drawn
};

// Pictures from assets/art/<name>.svg, rasterized on demand at the pixel size the window
// needs. Sizes snap to buckets a half-octave apart so a scale tween causes a few
// rasterizations, not one per frame, and a bigger cached copy serves smaller draws.
// A picture drawn far larger than the window (the wall) can be had as a crop instead: only
// the part that shows, at the density it shows at (see ArtCrop).
// A picture that cannot be loaded logs once and is drawn as a neutral placeholder box.
// Rasterized pixels are also kept on disk (diskDir, if not empty), named by the SVG file's
// content hash and the size, so the next launch uploads them without parsing any SVG; an
// entry that does not check out is ignored and written again.
class ArtCache {
public:
    ArtCache(SDL_Renderer* renderer, std::string artDir, std::string diskDir = {});
    ~ArtCache();
    ArtCache(const ArtCache&) = delete;
    ArtCache& operator=(const ArtCache&) = delete;

    // The picture for a draw whose longest side covers `pixels` pixels on screen.
    ArtTexture Get(const std::string& name, float pixels);
    // Only the part `crop` of the picture; no texture when the renderer cannot hold one that
    // large (draw the whole picture then). A picture that fails is the placeholder, as for Get.
    ArtTexture GetCrop(const std::string& name, const ArtCrop& crop);

    // The window's pixels per world unit. After a large change every copy is dropped, so a
    // window made smaller does not keep oversized textures (or one made larger, blurry ones).
    void SetViewScale(float pixelsPerUnit);

    void Clear();

    // Keeps the disk copies within keepBytes, dropping the least recently used first: windows
    // of many sizes leave many copies of the same pictures behind.
    void TrimDisk(uintmax_t keepBytes) const;
    static constexpr uintmax_t kDiskBudgetBytes = 96u << 20;
    size_t CachedBytes() const { return m_Bytes; }
    int Rasterizations() const { return m_Rasterizations; }
    // Counts the textures given back so far: a texture handed out before a change of count
    // may be gone, and its address may belong to another picture now.
    uint64_t Releases() const { return m_Releases; }

    static int BucketFor(float pixels);

private:
    struct Source {
        std::unique_ptr<SvgPicture> picture; // null: not loaded yet, or it failed to load
        bool loaded = false;
        bool hashed = false;
        uint64_t hash = 0; // of the SVG file's bytes; 0: it cannot be read
    };
    struct Entry {
        std::string name;
        int bucket = 0; // of a whole picture
        bool cropped = false;
        ArtCrop crop;
        ArtTexture art;
        size_t bytes = 0;
    };
    using Lru = std::list<Entry>;

    Source& Find(const std::string& name);
    Source& Load(const std::string& name);
    std::string DiskPath(const std::string& name, const Source& source, const char* size) const;
    // A texture from the disk entry at `path`, or none when there is no sound entry of
    // w x h pixels (any size when w is 0).
    ArtTexture FromDisk(const std::string& name, const std::string& path, int w, int h);
    static void MarkUsed(const std::string& path);
    bool ReadDisk(const std::string& path, int& w, int& h);
    ArtTexture ReadDiskInPlace(const std::string& name, const std::string& path, int w, int h);
    void WriteDisk(const std::string& path, int w, int h) const;
    ArtTexture Upload(const std::string& name, int w, int h);
    void Finish(ArtTexture& art, int w, int h, const uint32_t* pixels) const;
    ArtTexture Rasterize(const Source& source, const std::string& name, int bucket);
    ArtTexture RasterizeCrop(const Source& source, const std::string& name, const ArtCrop& crop);
    // The freshly drawn m_Pixels (w x h) to disk (named by `size`) and into a texture.
    ArtTexture Keep(const Source& source, const std::string& name, const char* size, int w, int h);
    ArtTexture GiveUp(Source& source);
    ArtTexture Placeholder();
    void Insert(Entry entry);
    void Drop(Lru::iterator it);
    void Touch(Lru::iterator it);
    void EvictOver(size_t budget);

    SDL_Renderer* m_Renderer;
    std::string m_ArtDir;
    std::string m_DiskDir;
    bool m_Premultiplied = false; // the renderer blends premultiplied alpha
    bool m_InPlace = false;       // a locked texture is its own pixels (SDL's software renderer)
    std::unordered_map<std::string, Source> m_Sources;
    // name -> bucket -> entry in the LRU list (front = most recently used)
    std::unordered_map<std::string, std::map<int, Lru::iterator>> m_Index;
    // name -> crop -> entry in the same list
    std::unordered_map<std::string, std::map<ArtCrop, Lru::iterator>> m_Crops;
    Lru m_Lru;
    size_t m_Bytes = 0;
    int m_Rasterizations = 0;
    uint64_t m_Releases = 0;
    float m_ViewScale = 0.0f;
    ArtTexture m_Placeholder;
    std::vector<uint32_t> m_Pixels; // reused by every rasterization
    int m_MaxTextureSide = 0;       // 0: as large as memory allows

    // The textures kept, at most: a few screens' worth at a phone's full resolution.
    static constexpr size_t kBudgetBytes = 64u << 20;
    static constexpr size_t kKeptPixels = 256u * 256u;
    // Crops of one picture kept: a window being resized makes a new one now and then, and
    // the old ones are seldom wanted again.
    static constexpr size_t kCropsPerPicture = 2;
};

} // namespace sawdust
