#!/usr/bin/env python3
"""Renders the screens' pictures (assets/art/ui_*.svg) and lays out check sheets.

Needs `rsvg-convert` (Debian: librsvg2-bin) and Pillow (Debian: python3-pil).
Writes to the output directory (default /tmp/uipreview):
  <name>.png, <name>@half.png  each picture at its design size and at half size
  sheet_light.png, sheet_wood.png
                 every picture at half size on a light and on a wood background
  icons.png      every icon on a round button, on a pad key and on the green
                 button, at phone size (64 px icons) and at full size
  stretch.png    the 9-slice pictures stretched well past their canvas, and
                 planks stacked 300 apart as the loading transition does
  mock.png       a home screen and a settings popup put together from the pieces
Exits non-zero if a picture fails to render or librsvg prints a warning, or if a
9-slice picture lacks its border in the table below.

Usage: ui_preview.py [output_dir]
"""

import os
import re
import shutil
import subprocess
import sys

try:
    from PIL import Image, ImageChops, ImageDraw, ImageFont
except ImportError:
    sys.exit("ui_preview.py: needs Pillow (Debian: python3-pil); run it with /usr/bin/python3")

HERE = os.path.dirname(os.path.abspath(__file__))
ART = os.path.normpath(os.path.join(HERE, "..", "..", "assets", "art"))

# 9-slice borders in design units: left, top, right, bottom (as in the README)
SLICED = {
    "ui_panel": (64, 64, 64, 64),
    "ui_card": (48, 48, 48, 48),
    "ui_button_long": (64, 64, 64, 64),
    "ui_button_green": (64, 64, 64, 64),
    "ui_tab": (56, 56, 56, 56),
    "ui_slider_track": (24, 24, 24, 24),
    "ui_slider_fill": (24, 24, 24, 24),
    "ui_ribbon": (120, 0, 120, 0),
}
ICONS = ["arrow", "undo", "reset", "hint", "settings", "home", "shop", "exit", "close",
         "back", "music", "sound", "vibration", "ad", "lock"]


def svg_size(name):
    with open(os.path.join(ART, name + ".svg"), encoding="utf-8") as f:
        head = f.read(400)
    w = re.search(r'\bwidth="([\d.]+)"', head)
    h = re.search(r'\bheight="([\d.]+)"', head)
    return float(w.group(1)), float(h.group(1))


_cache = {}


def render(name, scale, out_dir):
    key = (name, scale)
    if key in _cache:
        return _cache[key]
    w, h = svg_size(name)
    suffix = "" if scale == 1 else ("@half" if scale == 0.5 else f"@{scale:g}")
    dst = os.path.join(out_dir, f"{name}{suffix}.png")
    proc = subprocess.run(["rsvg-convert", "-w", str(round(w * scale)), "-h",
                           str(round(h * scale)), "-o", dst, os.path.join(ART, name + ".svg")],
                          capture_output=True, text=True)
    if proc.returncode != 0 or proc.stderr.strip():
        raise RuntimeError(f"{name}.svg: rsvg-convert failed: {proc.stderr.strip()}")
    img = Image.open(dst).convert("RGBA")
    _cache[key] = img
    return img


def sliced(name, w, h, out_dir, scale=1.0):
    """The picture drawn 9-sliced into w x h design units, at scale px per unit."""
    src = render(name, scale, out_dir)
    l, t, r, b = (round(v * scale) for v in SLICED[name])
    sw, sh = src.size
    W, H = round(w * scale), round(h * scale)
    out = Image.new("RGBA", (W, H), (0, 0, 0, 0))
    xs_src = [0, l, sw - r, sw]
    ys_src = [0, t, sh - b, sh]
    xs_dst = [0, l, W - r, W]
    ys_dst = [0, t, H - b, H]
    for i in range(3):
        for j in range(3):
            box = (xs_src[i], ys_src[j], xs_src[i + 1], ys_src[j + 1])
            size = (xs_dst[i + 1] - xs_dst[i], ys_dst[j + 1] - ys_dst[j])
            if box[2] <= box[0] or box[3] <= box[1] or size[0] <= 0 or size[1] <= 0:
                continue
            out.alpha_composite(src.crop(box).resize(size, Image.BILINEAR),
                                (xs_dst[i], ys_dst[j]))
    return out


def font(size, bold=True):
    name = "DejaVuSans-Bold.ttf" if bold else "DejaVuSans.ttf"
    return ImageFont.truetype(os.path.join("/usr/share/fonts/truetype/dejavu", name), size)


def paste_c(canvas, img, cx, cy):
    canvas.alpha_composite(img, (round(cx - img.width / 2), round(cy - img.height / 2)))


def text_c(draw, cx, cy, s, size, fill, stroke=None):
    f = font(size)
    kw = {"stroke_width": max(2, size // 10), "stroke_fill": stroke} if stroke else {}
    draw.text((cx, cy), s, font=f, fill=fill, anchor="mm", **kw)


def wood_background(w, h, out_dir):
    tile = render("wood_fill", 1, out_dir)
    bg = Image.new("RGBA", (w, h))
    for y in range(0, h, tile.height):
        for x in range(0, w, tile.width):
            bg.alpha_composite(tile, (x, y))
    return bg


def ui_names():
    return sorted(f[:-4] for f in os.listdir(ART) if f.startswith("ui_") and f.endswith(".svg"))


def sheet(out_dir, names, background, path):
    f = font(13, bold=False)
    placed, x, y, row_h, width = [], 16, 16, 0, 1900
    for name in names:
        if name == "ui_backdrop":
            continue
        img = render(name, 0.5, out_dir)
        if x + img.width > width - 16:
            x, y = 16, y + row_h + 34
            row_h = 0
        placed.append((name, img, x, y))
        x += img.width + 28
        row_h = max(row_h, img.height)
    H = y + row_h + 40
    canvas = background(width, H)
    draw = ImageDraw.Draw(canvas)
    for name, img, px, py in placed:
        canvas.alpha_composite(img, (px, py))
        draw.text((px, py + img.height + 4), name, font=f, fill=(40, 30, 20, 255))
    canvas.save(path)


def icons_sheet(out_dir):
    canvas = Image.new("RGBA", (15 * 112 + 32, 560), (245, 234, 214, 255))
    draw = ImageDraw.Draw(canvas)
    for i, ic in enumerate(ICONS):
        cx = 16 + 56 + i * 112
        paste_c(canvas, render("ui_button_round", 0.5, out_dir), cx, 64)
        paste_c(canvas, render(f"ui_icon_{ic}", 0.5, out_dir), cx, 64)
        paste_c(canvas, render("ui_button_pad", 0.45, out_dir), cx, 180)
        paste_c(canvas, render(f"ui_icon_{ic}", 0.5, out_dir), cx, 180)
        paste_c(canvas, render(f"ui_icon_{ic}", 0.25, out_dir), cx, 270)
        paste_c(canvas, sliced("ui_button_green", 200, 140, out_dir, 0.5), cx, 340)
        paste_c(canvas, render(f"ui_icon_{ic}", 0.5, out_dir), cx, 340)
        draw.text((cx, 400), ic, font=font(12, bold=False), fill=(40, 30, 20, 255), anchor="mm")
        paste_c(canvas, render(f"ui_icon_{ic}", 0.75, out_dir), cx, 480)
    canvas.save(os.path.join(out_dir, "icons.png"))


def stretch_sheet(out_dir):
    canvas = Image.new("RGBA", (1900, 1500), (245, 234, 214, 255))
    canvas.alpha_composite(sliced("ui_panel", 800, 1100, out_dir), (20, 20))
    canvas.alpha_composite(sliced("ui_card", 300, 360, out_dir), (860, 20))
    canvas.alpha_composite(sliced("ui_card", 120, 120, out_dir), (1200, 20))
    canvas.alpha_composite(sliced("ui_button_long", 600, 140, out_dir), (860, 420))
    canvas.alpha_composite(sliced("ui_button_long", 160, 140, out_dir), (1480, 420))
    canvas.alpha_composite(sliced("ui_button_green", 500, 140, out_dir), (860, 580))
    canvas.alpha_composite(sliced("ui_tab", 440, 140, out_dir), (860, 740))
    canvas.alpha_composite(sliced("ui_tab", 240, 140, out_dir), (1320, 740))
    canvas.alpha_composite(sliced("ui_ribbon", 1000, 200, out_dir), (860, 900))
    canvas.alpha_composite(sliced("ui_slider_track", 700, 48, out_dir), (860, 1140))
    canvas.alpha_composite(sliced("ui_slider_fill", 420, 48, out_dir), (860, 1140))
    paste_c(canvas, render("ui_slider_handle", 1, out_dir), 860 + 420, 1140 + 24)
    canvas.alpha_composite(sliced("ui_slider_track", 700, 48, out_dir), (860, 1220))
    canvas.alpha_composite(sliced("ui_slider_fill", 60, 48, out_dir), (860, 1220))
    # planks stacked 300 apart, drawn at half size
    plank = render("ui_plank", 0.25, out_dir)
    for k in range(3):
        canvas.alpha_composite(plank, (860, 1290 + k * plank.height))
    canvas.save(os.path.join(out_dir, "stretch.png"))


def mock(out_dir):
    W, H = 1080, 1920
    home = render("ui_backdrop", 1, out_dir).copy()
    d = ImageDraw.Draw(home)
    paste_c(home, render("ui_logo", 0.8, out_dir), 540, 200)
    paste_c(home, render("ui_button_round", 0.7, out_dir), 110, 110)
    paste_c(home, render("ui_icon_settings", 0.7, out_dir), 110, 110)
    paste_c(home, render("ui_button_round", 0.7, out_dir), 970, 110)
    paste_c(home, render("ui_icon_shop", 0.7, out_dir), 970, 110)
    tabs = sliced("ui_tab", 300, 120, out_dir)
    grey = Image.new("RGBA", tabs.size, (170, 170, 170, 255))
    home.alpha_composite(tabs, (230, 380))
    home.alpha_composite(ImageChops.multiply(tabs, grey), (550, 380))
    text_c(d, 380, 445, "Normal", 44, (255, 244, 220), (90, 50, 22))
    text_c(d, 700, 445, "Hard", 44, (235, 230, 220), (70, 60, 50))
    home.alpha_composite(sliced("ui_panel", 960, 1300, out_dir), (60, 496))
    paste_c(home, render("apple", 0.45, out_dir), 470, 580)
    text_c(d, 560, 580, "7/58", 44, (90, 50, 22))
    for k in range(6):
        x, y = 120 + (k % 2) * 430, 650 + (k // 2) * 380
        home.alpha_composite(sliced("ui_card", 410, 350, out_dir), (x, y))
        bp = render("blueprint_cell", 0.3, out_dir)
        for i in range(3):
            for j in range(2 + k % 2):
                home.alpha_composite(bp, (x + 150 + i * bp.width, y + 80 + j * bp.height))
        text_c(d, x + 205, y + 40, f"Level {k + 1}", 34, (90, 50, 22))
        paste_c(home, render("apple" if k < 4 else "apple_empty", 0.4, out_dir), x + 205, y + 290)
    paste_c(home, render("ui_icon_lock", 0.5, out_dir), 120 + 430 + 360, 650 + 760 + 50)
    paste_c(home, render("ui_sawdust", 1, out_dir), 200, 1880)

    popup = render("background", 1, out_dir).copy()
    dim = Image.new("RGBA", (W, H), (20, 12, 6, 140))
    popup.alpha_composite(dim)
    dp = ImageDraw.Draw(popup)
    popup.alpha_composite(sliced("ui_panel", 900, 1000, out_dir), (90, 420))
    popup.alpha_composite(sliced("ui_ribbon", 760, 200, out_dir), (160, 340))
    text_c(dp, 540, 430, "Settings", 60, (255, 244, 220), (110, 31, 28))
    paste_c(popup, render("ui_button_round", 0.6, out_dir), 950, 450)
    paste_c(popup, render("ui_icon_close", 0.6, out_dir), 950, 450)
    for k, (ic, v) in enumerate((("music", 0.7), ("sound", 0.35))):
        y = 640 + k * 150
        paste_c(popup, render("ui_icon_" + ic, 0.8, out_dir), 230, y)
        popup.alpha_composite(sliced("ui_slider_track", 560, 48, out_dir), (320, y - 24))
        popup.alpha_composite(sliced("ui_slider_fill", max(48, round(560 * v)), 48, out_dir),
                              (320, y - 24))
        paste_c(popup, render("ui_slider_handle", 1, out_dir), 320 + 560 * v, y)
    paste_c(popup, render("ui_icon_vibration", 0.8, out_dir), 230, 940)
    paste_c(popup, render("ui_toggle_on", 1, out_dir), 420, 940)
    paste_c(popup, render("ui_toggle_off", 1, out_dir), 680, 940)
    popup.alpha_composite(sliced("ui_button_long", 460, 140, out_dir), (310, 1060))
    text_c(dp, 540, 1130, "Reset", 50, (255, 244, 220), (90, 50, 22))
    popup.alpha_composite(sliced("ui_button_green", 460, 140, out_dir), (310, 1230))
    text_c(dp, 560, 1300, "Watch", 50, (255, 255, 255), (46, 107, 44))
    paste_c(popup, render("ui_icon_ad", 0.55, out_dir), 400, 1300)
    paste_c(popup, render("ui_button_pad", 0.7, out_dir), 300, 1580)
    paste_c(popup, render("ui_icon_arrow", 0.7, out_dir).rotate(90), 300, 1580)
    paste_c(popup, render("ui_button_pad", 0.7, out_dir), 460, 1580)
    paste_c(popup, render("ui_icon_arrow", 0.7, out_dir), 460, 1580)
    paste_c(popup, render("ui_button_round", 0.7, out_dir), 700, 1580)
    paste_c(popup, render("ui_icon_hint", 0.7, out_dir), 700, 1580)
    paste_c(popup, render("ui_badge", 0.6, out_dir), 750, 1530)
    text_c(dp, 750, 1528, "3", 34, (255, 255, 255))
    paste_c(popup, render("ui_smoke", 1, out_dir), 900, 1580)

    both = Image.new("RGBA", (2 * W + 40, H), (30, 30, 30, 255))
    both.alpha_composite(home, (0, 0))
    both.alpha_composite(popup, (W + 40, 0))
    both.resize((both.width // 2, both.height // 2), Image.LANCZOS).save(
        os.path.join(out_dir, "mock.png"))


def main():
    out_dir = sys.argv[1] if len(sys.argv) > 1 else "/tmp/uipreview"
    if not shutil.which("rsvg-convert"):
        print("ui_preview.py: needs rsvg-convert (Debian: librsvg2-bin)", file=sys.stderr)
        return 2
    os.makedirs(out_dir, exist_ok=True)
    names = ui_names()
    failed = []
    for name in names:
        try:
            render(name, 1, out_dir)
            render(name, 0.5, out_dir)
        except RuntimeError as e:
            failed.append(str(e))
    if failed:
        print("\n".join(failed), file=sys.stderr)
        return 1
    sheet(out_dir, names, lambda w, h: Image.new("RGBA", (w, h), (245, 234, 214, 255)),
          os.path.join(out_dir, "sheet_light.png"))
    sheet(out_dir, names, lambda w, h: wood_background(w, h, out_dir),
          os.path.join(out_dir, "sheet_wood.png"))
    icons_sheet(out_dir)
    have = set(names)
    if {"ui_panel", "ui_card", "ui_tab", "ui_ribbon", "ui_slider_track", "ui_plank"} <= have:
        stretch_sheet(out_dir)
    if {"ui_backdrop", "ui_logo", "ui_panel", "ui_toggle_on", "ui_smoke"} <= have:
        mock(out_dir)
    missing = [f"{name}.svg: missing" for name in SLICED if name not in have]
    if missing:
        print("\n".join(missing), file=sys.stderr)
        return 1
    print(f"rendered {len(names)} pictures without warnings; sheets in {out_dir}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
