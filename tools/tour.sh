#!/usr/bin/env bash
# A screenshot of every screen at every window shape, driven by --script:
#   tools/tour.sh DIR [PROGRAM]
# writes DIR/WxH-SCREEN.png (home with each tab, the list scrolled, the daily calendar and the
# day's level, gameplay, a hint on a board
# before and mid-bite, a redo after two undos, result, a level left mid-play offered again
# and continued, loading half-way, settings, the reset and quit questions, shop,
# each tutorial step, its
# picture book mid-flip and read through, a rewarded ad mid-countdown, the reward popup, an
# interstitial before and after its close button comes, the rate dialog with each of its logo's
# two pictures; the editor fresh, naming its level on the letter pad and with a level drawn and its verdict, My levels with two
# levels kept; the banner shows on home and gameplay)
# for phone, tablet and desktop shapes. It runs on a
# virtual display of its own, large enough for every shape. SAWDUST_TOUR_JOBS (4) copies run
# at once; the accessibility page, its controls page waiting for a key, a left-handed player's level and a reduced-motion player's
# loading planks half-way, the level list, a hint and a result in high contrast, home, gameplay, a hard level, result,
# settings, the accessibility page, shop and the editor at 150% text size (big-*), and the focus ring walked by a pad (home, settings) and by Tab (a
# level) come last. SAWDUST_TOUR_SHAPES and SAWDUST_TOUR_SHOTS pick a subset (space-separated).
# Every shot is taken again in German (--lang de) as DIR/WxH-de-SCREEN.png, whose longer words
# show what clips; SAWDUST_TOUR_LANGS ("en de") picks the languages.
set -euo pipefail

out=${1:?usage: tools/tour.sh DIR [PROGRAM]}
root=$(cd "$(dirname "$0")/.." && pwd)
bin=${2:-$root/build/default/src/sawdust}
if [ ! -x "$bin" ]; then
    echo "tour: no program at $bin (build it first: cmake --build --preset default)" >&2
    exit 2
fi
bin=$(cd "$(dirname "$bin")" && pwd)/$(basename "$bin")

# The desktop shapes are wider and the tall phones taller than a test display: run on one
# that holds them all.
if [ -z "${SAWDUST_TOUR_INNER:-}" ]; then
    if ! command -v xvfb-run >/dev/null; then
        echo "tour: xvfb-run is needed (tools/setup.sh installs it)" >&2
        exit 2
    fi
    SAWDUST_TOUR_INNER=1 exec xvfb-run -a -s "-screen 0 2600x2600x24" "$0" "$out" "$bin"
fi

shapes=${SAWDUST_TOUR_SHAPES:-"360x640 360x780 390x844 1080x1920 1080x2340 900x500 844x390 800x600 1280x720 1000x1000 2560x1440"}
jobs=${SAWDUST_TOUR_JOBS:-4}
langs=${SAWDUST_TOUR_LANGS:-"en de"}

# name | progress to start from | script
shots=(
    "tutorial1|new|wait 2"
    "tutorial1-flip|new|wait 2; tap pfb_TutorialPanel/next; wait 0.05"
    "tutorial1-read|new|wait 2$(for i in 1 2 3 4; do printf '; tap pfb_TutorialPanel/next; wait 0.3'; done)"
    "tutorial2|new|wait 1; tap pfb_TutorialPanel/button1; wait 4.3"
    "tutorial3|new|wait 1; tap pfb_TutorialPanel/button1; wait 4.3; tap pfb_TutorialPanel/button2; wait 0.7"
    "tutorial4|new|wait 1; tap pfb_TutorialPanel/button1; wait 4.3; tap pfb_TutorialPanel/button2; wait 0.7; tap pfb_TutorialPanel/button3; wait 0.7"
    "tutorial5|new|wait 1; tap pfb_TutorialPanel/button1; wait 4.3; tap pfb_TutorialPanel/button2; wait 0.7; tap pfb_TutorialPanel/button3; wait 0.7; tap pfb_TutorialPanel/button4; wait 0.7"
    "tutorial6|new|wait 1; tap pfb_TutorialPanel/button1; wait 4.3; tap pfb_TutorialPanel/button2; wait 0.7; tap pfb_TutorialPanel/button3; wait 0.7; tap pfb_TutorialPanel/button4; wait 0.7; tap pfb_TutorialPanel/button5; wait 3.3"
    "home|player|wait 2"
    "home-hard|player|wait 2; tap pfb_Home/btnHard; wait 1"
    "home-scrolled|player|wait 2; scroll list 30; wait 0.5"
    "daily-calendar|player|wait 2; tap pfb_Home/btnDays; wait 1"
    "daily-gameplay|player|wait 2; tap pfb_Home/btnDaily; wait 4"
    "loading|player|wait 2; tap list 1; wait 0.25"
    "gameplay|player|wait 2; tap list 1; wait 4"
    "hint|player|wait 2; tap list 57; wait 4; tap pfb_Gameplay/btnHint; wait 1"
    "hint-bitten|player|wait 2; tap list 57; wait 4; tap pfb_Gameplay/btnHint; wait 0.5; moves RU; wait 0.03"
    "redo|player|wait 2; tap list 3; wait 4; moves RR; wait 1; tap pfb_Gameplay/btnUndo; wait 0.5; tap pfb_Gameplay/btnUndo; wait 0.5; tap pfb_Gameplay/btnRedo; wait 1"
    "result|player|wait 2; tap list 0; moves RRR; wait 4"
    "resume|midplay|wait 2; tap list 5; wait 4"
    "resumed|midplay|wait 2; tap list 5; wait 4; tap pfb_Gameplay/btnContinue; wait 1"
    "settings|player|wait 2; tap pfb_Home/btnSettings; wait 1"
    "confirm-reset|player|wait 2; tap pfb_Home/btnSettings; wait 1; tap pfb_Settings/resetProgress; wait 1"
    "confirm-quit|player|wait 2; tap pfb_Home/btnExit; wait 1"
    "shop|player|wait 2; tap pfb_Home/btnShop; wait 1"
    "ad-reward|player|wait 2; tap pfb_Home/btnShop; wait 1; tap pfb_Shop/hint_Ads; wait 6.2"
    "popup|player|wait 2; tap pfb_Home/btnShop; wait 1; tap pfb_Shop/hint_Ads; wait 16"
    "ad-inter|keen|wait 2; tap list 0; moves RRR; wait 4; tap pfb_Result/btnNext; wait 4; tap pfb_Gameplay/btnReset; wait 1.2"
    "ad-inter-close|keen|wait 2; tap list 0; moves RRR; wait 4; tap pfb_Result/btnNext; wait 4; tap pfb_Gameplay/btnReset; wait 3.5"
    "rate|veteran|wait 2; tap list 0; moves RRR; tap pfb_Result/btnNext; wait 2.5"
    "rate-logo|veteran|wait 2; tap list 0; moves RRR; tap pfb_Result/btnNext; wait 2.8"
    "access|player|wait 2; tap pfb_Home/btnSettings; wait 1; tap pfb_Settings/btnAccess; wait 1"
    "controls|player|wait 2; tap pfb_Home/btnSettings; wait 1; tap pfb_Settings/btnAccess; wait 1; tap pfb_Access/btnControls; wait 1; tap pfb_Controls/slotHint1; wait 0.5"
    "lefty-gameplay|lefty|wait 2; tap list 1; wait 4"
    "lefty-hint|lefty|wait 2; tap list 57; wait 4; tap pfb_Gameplay/btnHint; wait 1"
    "still-loading|still|wait 2; tap list 1; wait 0.25"
    "contrast-home|contrast|wait 2"
    "contrast-hint|contrast|wait 2; tap list 57; wait 4; tap pfb_Gameplay/btnHint; wait 1"
    "contrast-result|contrast|wait 2; tap list 0; moves RRR; wait 4"
    "pad-home|player|wait 2; key PadDown; key PadDown; key PadDown; key PadRight"
    "pad-settings|player|wait 2; key PadStart; wait 1; key PadDown; key PadDown"
    "focus-gameplay|player|wait 2; tap list 1; wait 4; key Tab; key Tab; key Tab"
    "editor|player|wait 2; tap pfb_Home/btnEditor; wait 1"
    "editor-name|player|wait 2; tap pfb_Home/btnEditor; wait 1; tap pfb_Editor/btnName; tap pfb_NamePad/keyP; tap pfb_NamePad/keyI; tap pfb_NamePad/keyN; tap pfb_NamePad/keyE; wait 0.5"
    "editor-drawn|player|wait 2; tap pfb_Home/btnEditor; wait 1; tap pfb_Editor/btnWidthMore; tap pfb_Editor/btnHeightLess; tap pfb_Editor/btnHeightLess; tap pfb_Editor/btnHeightLess; tap pfb_Editor/board; tap pfb_Editor/btnHeightMore; tap pfb_Editor/btnHeightMore; tap pfb_Editor/board; wait 1"
    "big-home|big|wait 2"
    "big-gameplay|big|wait 2; tap list 1; wait 4"
    "big-hard|big|wait 2; tap pfb_Home/btnHard; wait 1; tap list 38; wait 4"
    "big-result|big|wait 2; tap list 0; moves RRR; wait 4"
    "big-settings|big|wait 2; tap pfb_Home/btnSettings; wait 1"
    "big-access|big|wait 2; tap pfb_Home/btnSettings; wait 1; tap pfb_Settings/btnAccess; wait 1"
    "big-shop|big|wait 2; tap pfb_Home/btnShop; wait 1"
    "big-editor|big|wait 2; tap pfb_Home/btnEditor; wait 1"
    "home-mine|player|wait 2; tap pfb_Home/btnEditor; wait 1; tap pfb_Editor/btnWidthMore; tap pfb_Editor/btnHeightLess; tap pfb_Editor/btnHeightLess; tap pfb_Editor/btnHeightLess; tap pfb_Editor/board; tap pfb_Editor/btnHeightMore; tap pfb_Editor/btnHeightMore; tap pfb_Editor/board; wait 1; tap pfb_Editor/btnSave; tap pfb_Editor/btnWidthLess; tap pfb_Editor/btnWidthLess; wait 1; tap pfb_Editor/btnSave; tap pfb_Editor/btnBack; wait 1; tap pfb_Home/btnMine; wait 1"
)
if [ -n "${SAWDUST_TOUR_SHOTS:-}" ]; then
    picked=()
    for shot in "${shots[@]}"; do
        for want in $SAWDUST_TOUR_SHOTS; do [ "${shot%%|*}" = "$want" ] && picked+=("$shot"); done
    done
    shots=("${picked[@]}")
fi

mkdir -p "$out"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# A player who has been through the tutorial once: every shot but the tutorial starts there.
if ! "$bin" --headless --data-dir "$work/player" --script \
    "tap pfb_TutorialPanel/button1; wait 5; tap pfb_TutorialPanel/btnSkip; tap pfb_Gameplay/btnHome; wait 2" \
    >/dev/null 2>"$work/player.err"; then
    echo "tour: could not make a returning player:" >&2
    cat "$work/player.err" >&2
    exit 1
fi
rm -f "$work/player/sawdust.lock"
# The same player, who left level 5 part way through: it is offered again with Continue.
mkdir -p "$work/midplay"
cp -r "$work/player/." "$work/midplay/"
if ! "$bin" --headless --data-dir "$work/midplay" --script \
    "tap list 5; wait 4; moves RRUL; wait 1; tap pfb_Gameplay/btnHome; wait 2" >/dev/null 2>"$work/midplay.err"; then
    echo "tour: could not make a player who left a level mid-play:" >&2
    cat "$work/midplay.err" >&2
    exit 1
fi
rm -f "$work/midplay/sawdust.lock"
# The same player on a pacing that allows an interstitial after the first level passed.
echo '{"LevelPassedToShowInter": 0}' >"$work/pacing.json"
mkdir -p "$work/keen"
cp -r "$work/player/." "$work/keen/"
echo "{\"address\": \"$work/pacing.json\"}" >"$work/keen/remote_config.json"

# The same player with more than twenty levels won, whom Next asks to rate the game. The count
# goes straight into the store (prefs.db's int type is 0).
mkdir -p "$work/veteran"
cp -r "$work/player/." "$work/veteran/"
if ! python3 - "$work/veteran/prefs.db" <<'PY'
import sqlite3, sys
db = sqlite3.connect(sys.argv[1])
db.execute("INSERT OR REPLACE INTO prefs(key, type, value) VALUES('LevelPassed', 0, 21)")
db.commit()
PY
then
    echo "tour: could not make a player who has won twenty-one levels" >&2
    exit 1
fi

# The same player with a setting on: left-handed controls, reduced motion, high contrast, and
# the controls and texts at their largest.
for setting in lefty:LeftHanded:1 still:ReducedMotion:1 contrast:HighContrast:1 big:TextSize:150; do
    mkdir -p "$work/${setting%%:*}"
    cp -r "$work/player/." "$work/${setting%%:*}/"
    key=${setting#*:}
    if ! python3 - "$work/${setting%%:*}/prefs.db" "${key%%:*}" "${key#*:}" <<'PY'
import sqlite3, sys
db = sqlite3.connect(sys.argv[1])
db.execute("INSERT OR REPLACE INTO prefs(key, type, value) VALUES(?, 0, ?)", (sys.argv[2], int(sys.argv[3])))
db.commit()
PY
    then
        echo "tour: could not make a player with ${key%%:*} at ${key#*:}" >&2
        exit 1
    fi
done

shoot() { # shape name progress script lang
    local shape=$1 name=$2 progress=$3 script=$4 lang=$5
    [ "$lang" != en ] && name="$lang-$name"
    local dir="$work/run-$shape-$name"
    mkdir -p "$dir"
    [ "$progress" != new ] && cp -r "$work/$progress/." "$dir/"
    if "$bin" --size "$shape" --data-dir "$dir" --lang "$lang" --script "$script" --screenshot "$out/$shape-$name.png" \
        >"$dir.log" 2>&1; then
        echo "tour: $shape-$name.png"
    else
        echo "tour: $shape-$name failed:" >&2
        cat "$dir.log" >&2
        return 1
    fi
}

status=0
running=0
for lang in $langs; do
    for shape in $shapes; do
        for shot in "${shots[@]}"; do
            IFS='|' read -r name progress script <<<"$shot"
            shoot "$shape" "$name" "$progress" "$script" "$lang" &
            running=$((running + 1))
            if [ "$running" -ge "$jobs" ]; then
                wait -n || status=1
                running=$((running - 1))
            fi
        done
    done
done
while [ "$running" -gt 0 ]; do
    wait -n || status=1
    running=$((running - 1))
done
exit $status
