#pragma once
#include <span>
#include <string_view>

// Every screen the game makes from a template in assets/screens, declared once. A row names a
// screen by its component type, which is also the template's name (assets/screens/<type>.json)
// and the field of its owner the made screen fills; the owner is the UI manager (UIManager) or,
// with advertising on, the ad overlays (AdOverlays). Each owner makes its rows in this order.
// The UI manager's fields, the owners' template lists, the component registry's screen types
// and the screen names the scripts accept are all read from here.
#define SAWDUST_SCREENS(ROW, ...)                  \
    ROW(pfb_TutorialPanel, UIManager, __VA_ARGS__) \
    ROW(pfb_Loading, UIManager, __VA_ARGS__)       \
    ROW(pfb_Gameplay, UIManager, __VA_ARGS__)      \
    ROW(pfb_Home, UIManager, __VA_ARGS__)          \
    ROW(pfb_MyLevels, UIManager, __VA_ARGS__)      \
    ROW(pfb_Editor, UIManager, __VA_ARGS__)        \
    ROW(pfb_NamePad, UIManager, __VA_ARGS__)       \
    ROW(pfb_Result, UIManager, __VA_ARGS__)        \
    ROW(pfb_Settings, UIManager, __VA_ARGS__)      \
    ROW(pfb_Access, UIManager, __VA_ARGS__)        \
    ROW(pfb_Controls, UIManager, __VA_ARGS__)      \
    ROW(pfb_Shop, UIManager, __VA_ARGS__)          \
    ROW(pfb_Popup, UIManager, __VA_ARGS__)         \
    ROW(pfb_RateGame, UIManager, __VA_ARGS__)      \
    ROW(pfb_Transfer, UIManager, __VA_ARGS__)      \
    ROW(pfb_Confirm, UIManager, __VA_ARGS__)       \
    ROW(pfb_Daily, UIManager, __VA_ARGS__)         \
    ROW(pfb_AdBanner, AdOverlays, __VA_ARGS__)     \
    ROW(pfb_AdInter, AdOverlays, __VA_ARGS__)      \
    ROW(pfb_AdReward, AdOverlays, __VA_ARGS__)

// The rows of one owner: SAWDUST_SCREENS_OF(UIManager, X) expands X(type) for each of its rows,
// in order.
#define SAWDUST_SCREENS_OF(OWNER, X) SAWDUST_SCREENS(SAWDUST_SCREEN_PICK_, OWNER, X)
#define SAWDUST_SCREEN_PICK_(TYPE, ROW_OWNER, OWNER, X) SAWDUST_SCREEN_SEL_##ROW_OWNER##_##OWNER(X, TYPE)
#define SAWDUST_SCREEN_SEL_UIManager_UIManager(X, TYPE) X(TYPE)
#define SAWDUST_SCREEN_SEL_UIManager_AdOverlays(X, TYPE)
#define SAWDUST_SCREEN_SEL_AdOverlays_UIManager(X, TYPE)
#define SAWDUST_SCREEN_SEL_AdOverlays_AdOverlays(X, TYPE) X(TYPE)

enum class ScreenOwner { UIManager, AdOverlays };

struct ScreenRow {
    std::string_view name; // the component type's, the template's and the field's name
    ScreenOwner owner;
};

// The table as data, for what needs only the names.
std::span<const ScreenRow> ScreenTable();
