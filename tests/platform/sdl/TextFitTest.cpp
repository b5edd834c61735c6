#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/Render.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"
#include "platform/app/LaunchOptions.h"
#include "platform/headless/AppRun.h"
#include "platform/sdl/TextCache.h"
#include "platform/store/AssetDir.h"
#include "platform/store/LevelFiles.h"
#include "progress/PlayerData.h"
#include "ui/Script.h"

// Every text of every screen the tour shows, at every shape of the tour, measured and drawn by
// the window's own text cache over the real fonts: the approximation's even advances would
// pass a word of wide letters that the real font pushes past its box.

namespace {

using sawdust::ScriptedApp;

// The languages the screens are laid out in, each with the command line that chooses it (the
// first is the game's own and needs none), read with the window's size from the same command
// line. A new string table joins here.
struct Language {
    const char* code;
    std::vector<std::string> args;
};
const std::vector<Language> kLanguages{{"en", {}}, {"de", {"--lang", "de"}}};

class TempFile {
public:
    explicit TempFile(const std::string& content) {
        char name[] = "/tmp/sawdust-fit-XXXXXX";
        const int fd = mkstemp(name);
        if (fd >= 0) close(fd);
        m_Path = name;
        std::ofstream(m_Path) << content;
    }
    ~TempFile() { std::remove(m_Path.c_str()); }
    const std::string& Path() const { return m_Path; }

private:
    std::string m_Path;
};

std::string Shell(const std::string& command) {
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return out;
    char buffer[4096];
    size_t n = 0;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
    pclose(pipe);
    return out;
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty()) lines.push_back(line);
    }
    return lines;
}

struct Shot {
    std::string name, progress, script;
};

// The tour's own shapes and shots, as bash expands them, so a shot added there is checked here.
struct Tour {
    std::vector<std::string> shapes;
    std::vector<Shot> shots;
};

Tour ReadTour() {
    const std::string tour = std::string(SAWDUST_TEST_DIR) + "/../tools/tour.sh";
    const std::string body = "unset SAWDUST_TOUR_SHAPES; eval \"$(grep '^shapes=' '" + tour + "')\"; "
                             "eval \"$(sed -n '/^shots=(/,/^)/p' '" + tour + "')\"; "
                             "printf '%s\\n' $shapes; echo --; printf '%s\\n' \"${shots[@]}\"";
    const TempFile script(body);
    Tour t;
    bool shots = false;
    for (const std::string& line : Lines(Shell("bash '" + script.Path() + "'"))) {
        if (line == "--") {
            shots = true;
        } else if (!shots) {
            t.shapes.push_back(line);
        } else {
            const size_t a = line.find('|'), b = line.find('|', a + 1);
            if (a == std::string::npos || b == std::string::npos) continue;
            t.shots.push_back({line.substr(0, a), line.substr(a + 1, b - a - 1), line.substr(b + 1)});
        }
    }
    return t;
}

// Where a shot starts, made as the tour makes it: a store, and the remote pacing to read.
struct Progress {
    engine::MemoryPreferenceStore store;
    std::string remoteConfig;
};


std::string Played(const LevelLists& pack, engine::MemoryPreferenceStore& store, const std::string& script) {
    ScriptedApp app(pack.normal, pack.hard, &store);
    if (!app.StartError().empty()) return app.StartError();
    const ParsedScript parsed = ParseScript(script);
    if (!parsed.error.empty()) return parsed.error;
    std::string error;
    app.Run(parsed.steps, error);
    return error;
}

std::string NodePath(const engine::Node& node) {
    std::string path = node.Name();
    for (const engine::Node* p = node.Parent(); p; p = p->Parent()) path = p->Name() + "/" + path;
    return path;
}

struct Fonts {
    Fonts() {
        ok = TTF_Init() == 0;
        surface = SDL_CreateRGBSurfaceWithFormat(0, 512, 128, 32, SDL_PIXELFORMAT_ARGB8888);
        renderer = surface ? SDL_CreateSoftwareRenderer(surface) : nullptr;
        if (renderer) cache = std::make_unique<sawdust::TextCache>(renderer, SAWDUST_FONT_DIR, SAWDUST_FALLBACK_FONT);
    }
    ~Fonts() {
        cache.reset();
        if (renderer) SDL_DestroyRenderer(renderer);
        if (surface) SDL_FreeSurface(surface);
        if (ok) TTF_Quit();
    }
    bool ok = false;
    SDL_Surface* surface = nullptr;
    SDL_Renderer* renderer = nullptr;
    std::unique_ptr<sawdust::TextCache> cache;
};

// What is wrong with a shown text as it is laid out and drawn, or nothing.
std::string Misfit(const engine::Text& text, sawdust::TextCache& cache) {
    const engine::RectTransform* rt = text.GetRectTransform();
    if (!rt) return {};
    const engine::Rect r = rt->GetRect();
    const engine::Text::Layout& layout = text.GetLayout(&cache);
    constexpr float kSlack = 0.5f; // design units: rounding, not a letter
    std::ostringstream why;
    if (text.bestFit && !layout.fits) {
        why << "does not fit even at its least size " << text.minSize;
    } else if (layout.size.x > r.w + kSlack || layout.size.y > r.h + kSlack) {
        why << "lines of " << layout.size.x << " x " << layout.size.y << " at size " << layout.fontSize;
    } else if (!layout.fits) {
        why << "breaks a word at size " << layout.fontSize;
    }
    // As drawn: the runs come out at whole pixel sizes, which may set wider than measured.
    const engine::Canvas* canvas = rt->GetCanvas();
    const float scale = (canvas ? canvas->ScaleFactor() : 1.0f) * std::sqrt(std::fabs(rt->CanvasMatrix().Determinant()));
    const int pixels = static_cast<int>(std::lround(layout.fontSize * scale));
    if (why.str().empty() && pixels >= 1 && scale > 0.0f) {
        const float unitsPerPixel = layout.fontSize / static_cast<float>(pixels);
        float tallest = 0.0f;
        for (const engine::Text::Line& line : layout.lines) {
            if (line.text.empty()) continue;
            const sawdust::TextTexture run = cache.Get(line.text, pixels, text.bold);
            const float drawn = static_cast<float>(run.width) * unitsPerPixel;
            tallest = std::max(tallest, static_cast<float>(run.height) * unitsPerPixel);
            if (drawn > r.w + 1.0f / scale + kSlack) {
                why << "draws \"" << line.text << "\" " << drawn << " wide at " << pixels << " px";
                break;
            }
        }
        // The block's lines stand a line height apart; the first and the last reach half a run
        // above and below their middles.
        const float spacing = cache.LineHeight(layout.fontSize, text.bold) * text.lineSpacing;
        const float tall = spacing * static_cast<float>(layout.lines.size() - 1) + tallest;
        if (why.str().empty() && tall > r.h + 1.0f / scale + kSlack) {
            why << "draws " << layout.lines.size() << " lines " << tall << " tall at " << pixels << " px";
        }
    }
    if (why.str().empty()) return {};
    why << " in a box of " << r.w << " x " << r.h << (text.bestFit ? " (best fit)" : text.wrap ? " (wrapped)" : "");
    return why.str();
}

// Which pixels of a picture the glyphs cover, from its top-left, in a box of the test surface's size.
std::vector<bool> Ink(SDL_Surface* s, bool byAlpha, int dy = 0) {
    std::vector<bool> ink(512 * 128, false);
    SDL_Surface* argb = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
    for (int y = 0; argb && y < argb->h; ++y) {
        for (int x = 0; x < argb->w && x < 512; ++x) {
            const Uint32 px = static_cast<const Uint32*>(argb->pixels)[y * argb->pitch / 4 + x];
            const int at = y + dy;
            // Alpha of a rendered run, or brightness of one drawn white on black.
            const Uint32 level = byAlpha ? px >> 24 : (px >> 16) & 0xFF;
            if (at >= 0 && at < 128 && level > 0x80) ink[static_cast<size_t>(at * 512 + x)] = true;
        }
    }
    if (argb) SDL_FreeSurface(argb);
    return ink;
}

// The share of the pixels either covers that only one does.
double Apart(const std::vector<bool>& a, const std::vector<bool>& b) {
    size_t either = 0, one = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        either += a[i] || b[i] ? 1 : 0;
        one += a[i] != b[i] ? 1 : 0;
    }
    return either ? static_cast<double>(one) / static_cast<double>(either) : 1.0;
}

// A character DejaVu Sans lacks is drawn from the fallback face, not as the missing-glyph box,
// and measured as wide as it is drawn.
TEST(TextFit, ACharacterDejaVuSansLacksComesFromTheFallbackFace) {
    Fonts fonts;
    ASSERT_TRUE(fonts.ok && fonts.cache) << TTF_GetError() << SDL_GetError();
    constexpr int kSize = 48;
    struct Case {
        const char* text;
        Uint32 lacking; // a character of it that DejaVu Sans has not
        bool bold;
    };
    for (const Case& c : {Case{"\u3042", 0x3042, false}, Case{"\u6f22\u5b57", 0x6f22, true}, Case{"Best \uac00 5", 0xac00, false}}) {
        SCOPED_TRACE(c.text);
        TTF_Font* main = TTF_OpenFont((std::string(SAWDUST_FONT_DIR) + (c.bold ? "/DejaVuSans-Bold.ttf" : "/DejaVuSans.ttf")).c_str(), kSize);
        TTF_Font* fallback = TTF_OpenFont(SAWDUST_FALLBACK_FONT, kSize);
        ASSERT_TRUE(main && fallback) << TTF_GetError();
        if (c.bold) TTF_SetFontStyle(fallback, TTF_STYLE_BOLD);
        EXPECT_FALSE(TTF_GlyphIsProvided32(main, c.lacking));
        EXPECT_TRUE(TTF_GlyphIsProvided32(fallback, c.lacking));

        const sawdust::TextTexture run = fonts.cache->Get(c.text, kSize, c.bold);
        ASSERT_NE(run.texture, nullptr);
        SDL_SetRenderDrawColor(fonts.renderer, 0, 0, 0, 255);
        SDL_RenderClear(fonts.renderer);
        const SDL_Rect at{0, 0, run.width, run.height};
        SDL_RenderCopy(fonts.renderer, run.texture, nullptr, &at);
        const std::vector<bool> drawn = Ink(fonts.surface, false);

        // The same text as the main face alone draws it (its boxes), and as the fallback face
        // draws it, on the main face's baseline.
        const SDL_Color white{255, 255, 255, 255};
        SDL_Surface* boxes = TTF_RenderUTF8_Blended(main, c.text, white);
        SDL_Surface* wanted = TTF_RenderUTF8_Blended(fallback, c.text, white);
        ASSERT_TRUE(boxes && wanted);
        EXPECT_GT(Apart(drawn, Ink(boxes, true)), 0.3) << "drawn as the missing-glyph box";
        if (std::string(c.text).find(' ') == std::string::npos) {
            EXPECT_LT(Apart(drawn, Ink(wanted, true, TTF_FontAscent(main) - TTF_FontAscent(fallback))), 0.1) << "not the fallback's glyphs";
        }
        // The layout's measure is the width drawn, within a pixel or two of rounding.
        EXPECT_NEAR(fonts.cache->Width(c.text, kSize, c.bold), static_cast<float>(run.width), 2.0f);
        EXPECT_NE(static_cast<int>(std::lround(fonts.cache->Width(c.text, kSize, c.bold))), boxes->w) << "measured as boxes";
        SDL_FreeSurface(boxes);
        SDL_FreeSurface(wanted);
        TTF_CloseFont(main);
        TTF_CloseFont(fallback);
    }
}

TEST(TextFit, EveryShownTextOfTheTourFitsItsBoxAtEveryShape) {
    Fonts fonts;
    ASSERT_TRUE(fonts.ok && fonts.cache) << TTF_GetError() << SDL_GetError();
    const Tour tour = ReadTour();
    ASSERT_GE(tour.shapes.size(), 5u) << "the tour's shapes";
    ASSERT_GE(tour.shots.size(), 20u) << "the tour's shots";

    LevelLists pack = LoadLevelLists(platform::AssetDir() + "/levels");
    ASSERT_EQ(pack.error, "");
    // The tour's players: one who went through the tutorial, and the same one changed.
    const TempFile pacing(R"({"LevelPassedToShowInter": 0})");
    std::map<std::string, Progress> starts;
    starts["new"];
    Progress& player = starts["player"];
    ASSERT_EQ(Played(pack, player.store,
                     "tap pfb_TutorialPanel/button1; wait 5; tap pfb_TutorialPanel/btnSkip; tap pfb_Gameplay/btnHome; wait 2"),
              "");
    starts["midplay"] = player;
    ASSERT_EQ(Played(pack, starts["midplay"].store, "tap list 5; wait 4; moves RRUL; wait 1; tap pfb_Gameplay/btnHome; wait 2"), "");
    starts["keen"] = player;
    starts["keen"].remoteConfig = pacing.Path();
    starts["veteran"] = player;
    starts["veteran"].store.SetInt(PrefKey::LevelPassed, 21);
    struct Setting {
        const char* start;
        const char* key;
        int value;
    };
    for (const Setting& s : {Setting{"lefty", PrefKey::LeftHanded, 1}, Setting{"still", PrefKey::ReducedMotion, 1},
                             Setting{"contrast", PrefKey::HighContrast, 1}, Setting{"big", PrefKey::TextSize, 150}}) {
        starts[s.start] = player;
        starts[s.start].store.SetInt(s.key, s.value);
    }

    for (const Language& language : kLanguages) {
        for (const std::string& shape : tour.shapes) {
            std::vector<std::string> args{"sawdust", "--size", shape};
            args.insert(args.end(), language.args.begin(), language.args.end());
            std::vector<char*> argv;
            for (std::string& a : args) argv.push_back(a.data());
            const sawdust::ParsedLaunch launch = sawdust::ParseLaunchOptions(static_cast<int>(argv.size()), argv.data());
            ASSERT_TRUE(launch.options) << launch.error;
            for (const Shot& shot : tour.shots) {
                const std::string where = std::string(language.code) + " " + shape + " " + shot.name;
                SCOPED_TRACE(where);
                auto start = starts.find(shot.progress);
                ASSERT_NE(start, starts.end()) << "the tour starts from " << shot.progress << ", which this test does not make";
                engine::MemoryPreferenceStore store = start->second.store;
                ScriptedApp app(pack.normal, pack.hard, &store, launch.options->windowWidth, launch.options->windowHeight,
                                start->second.remoteConfig, AdConfig::Defaults(), {}, launch.options->language, fonts.cache.get());
                ASSERT_EQ(app.StartError(), "");
                const ParsedScript parsed = ParseScript(shot.script);
                ASSERT_EQ(parsed.error, "");
                std::string error;
                ASSERT_EQ(app.Run(parsed.steps, error), 0) << error;

                // Drawn once, as the window would, so each text knows the scale it is drawn at.
                engine::DrawList list;
                engine::UiSystem::Of(app.World()).Emit(list);
                int shown = 0;
                for (const auto& canvas : engine::UiSystem::Of(app.World()).Canvases()) {
                    if (!canvas || !canvas->IsActiveAndEnabled()) continue;
                    for (const engine::Text* text : canvas->GetNode().GetComponentsInChildren<engine::Text>()) {
                        if (!text->IsActiveAndEnabled() || text->text.empty() || text->color.a <= 0.0f) continue;
                        if (engine::CanvasGroup::AlphaAt(text->GetNode()) <= 0.0f) continue;
                        ++shown;
                        const std::string why = Misfit(*text, *fonts.cache);
                        EXPECT_EQ(why, "") << where << ": " << NodePath(text->GetNode()) << " \"" << text->text << "\"";
                    }
                }
                EXPECT_GT(shown, 0) << "no text shown";
            }
        }
    }
}

} // namespace
