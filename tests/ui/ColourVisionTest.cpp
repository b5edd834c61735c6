// The board's colours as players with a colour-vision deficiency see them. The colours come
// from the frames the real app draws (the gameplay screen with a hint showing, the result
// screen and the level list): each item's tint or flat colour laid over the main tones of its
// picture, blended as the renderers blend. Each is then passed through the simulation of
// protanopia, deuteranopia and tritanopia (Machado, Oliveira and Fernandes 2009, severity 1,
// applied in linear RGB) and every pair of surfaces must stay apart by CIE76 in CIELAB.
//
// The threshold, 10: about four just-noticeable differences (2.3), the usual mark of colours
// that read as different at a glance rather than side by side under study; a worm and a cell of
// wood one finger wide, in motion, have to be told apart at a glance. The default look is kept
// as drawn and its failures are recorded; the high-contrast palette must pass everywhere.
#include "ui/AppFixture.h"

#include <array>
#include <cmath>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/ui/Text.h"
#include "flow/Facade.h"
#include "flow/HintManager.h"
#include "flow/LevelScene.h"
#include "progress/PlayerData.h"
#include "ui/Palette.h"
#include "ui/Result.h"
#include "worm/WormController.h"

using namespace apptest;

namespace {

using Rgb = std::array<double, 3>; // sRGB, 0..1

constexpr double kMinDeltaE = 10.0;

Rgb Hex(uint32_t hex) { return {((hex >> 16) & 0xFF) / 255.0, ((hex >> 8) & 0xFF) / 255.0, (hex & 0xFF) / 255.0}; }

// The main tones of each surface's pictures: the worm's two greens, the wood's base and its
// light grain, the blueprint's paper. Checked against the art below, so a repaint that moves
// them away shows up here.
struct Tones {
    const char* picture;
    std::vector<uint32_t> hex;
};
const Tones kWormTones{"worm_body_0", {0x8DD165, 0x79BF52}};
const Tones kWoodTones{"wood_fill", {0xC8894B, 0xD69B5E}};
const Tones kBlueprintTones{"blueprint_cell", {0x2F6DB5}};
constexpr uint32_t kThumbnailBackground = 0xE4EEF6; // the list cell's panel (Menu_HorItem)

struct Cvd {
    const char* name;
    double m[3][3];
};
const Cvd kVisions[] = {
    {"normal", {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}},
    {"protanopia", {{0.152286, 1.052583, -0.204868}, {0.114503, 0.786281, 0.099216}, {-0.003882, -0.048116, 1.051998}}},
    {"deuteranopia", {{0.367322, 0.860646, -0.227968}, {0.280085, 0.672501, 0.047413}, {-0.011820, 0.042940, 0.968881}}},
    {"tritanopia", {{1.255528, -0.076749, -0.178779}, {-0.078411, 0.930809, 0.147602}, {0.004733, 0.691367, 0.303900}}},
};

double Linear(double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); }

std::array<double, 3> Lab(const Rgb& srgb, const Cvd& vision) {
    Rgb lin{Linear(srgb[0]), Linear(srgb[1]), Linear(srgb[2])};
    Rgb seen{};
    for (int i = 0; i < 3; ++i) {
        const double v = vision.m[i][0] * lin[0] + vision.m[i][1] * lin[1] + vision.m[i][2] * lin[2];
        seen[i] = std::clamp(v, 0.0, 1.0);
    }
    const double x = 0.4124 * seen[0] + 0.3576 * seen[1] + 0.1805 * seen[2];
    const double y = 0.2126 * seen[0] + 0.7152 * seen[1] + 0.0722 * seen[2];
    const double z = 0.0193 * seen[0] + 0.1192 * seen[1] + 0.9505 * seen[2];
    auto f = [](double t) { return t > 216.0 / 24389.0 ? std::cbrt(t) : (24389.0 / 27.0 * t + 16.0) / 116.0; };
    const double fx = f(x / 0.95047), fy = f(y), fz = f(z / 1.08883);
    return {116.0 * fy - 16.0, 500.0 * (fx - fy), 200.0 * (fy - fz)};
}

double DeltaE(const Rgb& a, const Rgb& b, const Cvd& vision) {
    const auto la = Lab(a, vision), lb = Lab(b, vision);
    return std::hypot(la[0] - lb[0], la[1] - lb[1], la[2] - lb[2]);
}

Rgb Times(const Rgb& c, const engine::Color& m) { return {c[0] * m.r, c[1] * m.g, c[2] * m.b}; }
Rgb Over(const Rgb& under, const Rgb& top, double alpha) {
    Rgb out{};
    for (int i = 0; i < 3; ++i) out[i] = under[i] * (1.0 - alpha) + top[i] * alpha;
    return out;
}

// Every colour each surface shows on one screen.
using Surfaces = std::map<std::string, std::vector<Rgb>>;

void Add(std::vector<Rgb>& to, const Rgb& c) {
    for (const Rgb& have : to) {
        if (std::abs(have[0] - c[0]) + std::abs(have[1] - c[1]) + std::abs(have[2] - c[2]) < 1e-6) return;
    }
    to.push_back(c);
}

bool IsWormPicture(const engine::Sprite* s) {
    return s && (s->name.rfind("worm_", 0) == 0 || s->name == "hand_worm");
}

// The board's surfaces, read from a frame of the level scene.
Surfaces BoardSurfaces(const engine::DrawList& list) {
    Surfaces out;
    for (const engine::DrawItem& item : list.items) {
        if (item.space != engine::DrawSpace::World || item.color.a <= 0.0f) continue;
        if (IsWormPicture(item.sprite)) {
            for (uint32_t t : kWormTones.hex) Add(out["worm"], Times(Hex(t), item.color));
        } else if (item.sortingOrder == LevelDrawOrder::kWoodTint) {
            // The hint's fill over the wood: a tinted wood picture, or a flat colour.
            for (uint32_t t : kWoodTones.hex) {
                const Rgb wood = Hex(t);
                const Rgb top = item.kind == engine::DrawItem::Kind::Sprite ? Times(wood, item.color)
                                                                            : Rgb{item.color.r, item.color.g, item.color.b};
                Add(out["hint"], Over(wood, top, item.color.a));
            }
        } else if (item.sprite && item.sprite->name == kWoodTones.picture && item.sortingOrder == LevelDrawOrder::kWoodFill) {
            for (uint32_t t : kWoodTones.hex) Add(out["wood"], Times(Hex(t), item.color));
        } else if (item.sprite && item.sprite->name == kBlueprintTones.picture) {
            for (uint32_t t : kBlueprintTones.hex) Add(out["blueprint"], Times(Hex(t), item.color));
        }
    }
    return out;
}

// The level list's thumbnails: the cells that stay (small wood pictures) and the cells to be
// eaten (flat squares of the same side) over the cell's panel, and the panel itself.
Surfaces ThumbnailSurfaces(const engine::DrawList& list) {
    Surfaces out;
    out["list panel"].push_back(Hex(kThumbnailBackground));
    std::set<long> sides;
    for (const engine::DrawItem& item : list.items) {
        if (item.space == engine::DrawSpace::Pixels && item.kind == engine::DrawItem::Kind::Sprite && item.sprite &&
            item.sprite->name == kWoodTones.picture && item.color.a > 0.0f) {
            sides.insert(std::lround(item.transform.a * 100.0f));
            for (uint32_t t : kWoodTones.hex) Add(out["list wood"], Times(Hex(t), item.color.WithAlpha(1.0f)));
        }
    }
    for (const engine::DrawItem& item : list.items) {
        if (item.space == engine::DrawSpace::Pixels && item.kind == engine::DrawItem::Kind::Rect && item.color.a > 0.0f &&
            item.color.a < 1.0f && sides.count(std::lround(item.transform.a * 100.0f))) {
            Add(out["list eaten"], Over(Hex(kThumbnailBackground), {item.color.r, item.color.g, item.color.b}, item.color.a));
        }
    }
    return out;
}

// The pairs that come closer than the threshold under some vision, as "vision a/b".
std::set<std::string> Failures(const Surfaces& s, std::string* report) {
    std::set<std::string> out;
    std::ostringstream text;
    for (const Cvd& vision : kVisions) {
        for (auto a = s.begin(); a != s.end(); ++a) {
            for (auto b = std::next(a); b != s.end(); ++b) {
                double least = 1e9;
                for (const Rgb& x : a->second) {
                    for (const Rgb& y : b->second) least = std::min(least, DeltaE(x, y, vision));
                }
                text << vision.name << " " << a->first << "/" << b->first << ": " << least << "\n";
                if (least < kMinDeltaE) out.insert(std::string(vision.name) + " " + a->first + "/" + b->first);
            }
        }
    }
    if (report) *report = text.str();
    return out;
}

class ColourVision : public AppTest {
protected:
    void Start(bool highContrast) {
        prefs.SetInt(PrefKey::FirstOpen, 1);
        prefs.SetInt(PrefKey::HighContrast, highContrast ? 1 : 0);
        world->SetPrefs(&prefs);
        engine::UiSystem::Of(*world).SetScreenSize(1080, 1920);
        std::vector<LevelConfig> normal = Levels(3, false), hard = Levels(1, true);
        for (LevelConfig& c : normal) c.HintMask = {false, true};
        app = BuildApp(*world, std::move(normal), std::move(hard),
                       {std::string(SAWDUST_ASSET_DIR) + "/screens", std::nullopt, platform::RegularFileReader()});
        ASSERT_EQ(app.error, "");
    }
    void Settle() {
        for (int i = 0; i < 600 && !SceneAtRest(app.scene); ++i) world->Tick(1.0f / 60.0f);
        ASSERT_TRUE(SceneAtRest(app.scene));
    }

    // The list, the level with its hint showing, and the level won: one set of surfaces each.
    void Screens(Surfaces& list, Surfaces& gameplay, Surfaces& result) {
        Run(1.5);
        list = ThumbnailSurfaces(world->BuildDrawList());
        StartLevel(app, false);
        Settle();
        ASSERT_TRUE(HintManager::Instance()->SetUpHint());
        world->Tick(1.0f / 60.0f);
        gameplay = BoardSurfaces(world->BuildDrawList());
        app.scene.worm->Move(MOVE_DIRECTION::RIGHT);
        Run(4.0);
        ASSERT_TRUE(app.ui->pfb_Result->IsVisible());
        result = BoardSurfaces(world->BuildDrawList());
    }
};

std::string ReadArt(const std::string& name) {
    std::ifstream in(std::string(SAWDUST_ASSET_DIR) + "/art/" + name + ".svg");
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(ColourVisionTones, TheTonesMeasuredAreTheArtsOwn) {
    for (const Tones* tones : {&kWormTones, &kWoodTones, &kBlueprintTones}) {
        const std::string svg = ReadArt(tones->picture);
        ASSERT_FALSE(svg.empty()) << tones->picture;
        for (uint32_t hex : tones->hex) {
            char text[16];
            std::snprintf(text, sizeof text, "#%06X", static_cast<unsigned>(hex));
            EXPECT_NE(svg.find(text), std::string::npos) << tones->picture << " lacks " << text;
        }
    }
    std::ifstream in(std::string(SAWDUST_ASSET_DIR) + "/screens/Menu_HorItem.json");
    const std::string cell{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    EXPECT_NE(cell.find("\"#E4EEF6\""), std::string::npos) << "the list cell's panel is no longer #E4EEF6";
}

// The default look keeps its known weak pair: the worm and the wood, almost the same colour to
// a deuteranope. Every other pair of every screen stays apart for every vision.
TEST_F(ColourVision, TheDefaultPaletteLosesTheWormAgainstTheWoodUnderDeuteranopiaOnly) {
    Start(false);
    Surfaces list, gameplay, result;
    ASSERT_NO_FATAL_FAILURE(Screens(list, gameplay, result));
    for (const char* surface : {"worm", "wood", "hint", "blueprint"}) EXPECT_TRUE(gameplay.count(surface)) << surface;
    for (const char* surface : {"list wood", "list eaten"}) EXPECT_TRUE(list.count(surface)) << surface;
    ASSERT_TRUE(result.count("wood"));
    std::string report;
    EXPECT_EQ(Failures(gameplay, &report), (std::set<std::string>{"deuteranopia wood/worm"})) << report;
    EXPECT_EQ(Failures(result, &report), (std::set<std::string>{"deuteranopia wood/worm"})) << report;
    EXPECT_EQ(Failures(list, &report), std::set<std::string>{}) << report;
}

TEST_F(ColourVision, TheHighContrastPaletteKeepsEveryPairApartUnderEveryVision) {
    Start(true);
    Surfaces list, gameplay, result;
    ASSERT_NO_FATAL_FAILURE(Screens(list, gameplay, result));
    for (const char* surface : {"worm", "wood", "hint", "blueprint"}) EXPECT_TRUE(gameplay.count(surface)) << surface;
    for (const char* surface : {"list wood", "list eaten"}) EXPECT_TRUE(list.count(surface)) << surface;
    ASSERT_TRUE(result.count("wood"));
    std::string report;
    EXPECT_EQ(Failures(gameplay, &report), std::set<std::string>{}) << report;
    EXPECT_EQ(Failures(result, &report), std::set<std::string>{}) << report;
    EXPECT_EQ(Failures(list, &report), std::set<std::string>{}) << report;
}

// The setting takes effect on the next frame, without a restart, and back again.
TEST_F(ColourVision, TurningTheSettingRecoloursTheNextFrame) {
    Start(false);
    StartLevel(app, false);
    Settle();
    const Surfaces before = BoardSurfaces(world->BuildDrawList());
    Facade::Data()->SetHighContrast(1);
    const Surfaces during = BoardSurfaces(world->BuildDrawList());
    Facade::Data()->SetHighContrast(0);
    const Surfaces after = BoardSurfaces(world->BuildDrawList());
    ASSERT_TRUE(before.count("worm") && during.count("worm"));
    EXPECT_NE(before.at("worm"), during.at("worm"));
    EXPECT_EQ(before.at("worm"), after.at("worm"));
    EXPECT_EQ(prefs.GetInt(PrefKey::HighContrast, -1), 0);
}

} // namespace
