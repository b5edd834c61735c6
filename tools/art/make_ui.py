#!/usr/bin/env python3
"""Writes the screens' pictures, assets/art/ui_*.svg.

Every picture comes from the same few rules so the set reads as one hand:
- outlines are OUTLINE units wide, in the dark tone of their material
  (brown on wood and paper, dark green on worm green, dark red on red);
- objects lift off the screen with one soft shadow (SHADOW_DY down, blurred);
- wood is WOOD with darker grain and a lighter top highlight, and pressed-in
  things (buttons, keys) stand on a darker lip LIP units deep;
- icons are cream stickers: cream shapes with a brown rim OUTLINE units wide.

9-slice pictures keep their corners inside the border and nothing but straight,
stretchable bands between the borders; see the table in assets/art/README.md.

The logo's letters are outlines of DejaVu Sans Bold taken from the installed font
file, so the picture needs no font where it is drawn.

Usage: make_ui.py [output_dir]   (default: assets/art next to this tool)
"""

import math
import os
import random
import struct
import sys

OUTLINE = 6          # outline width of every object at its design size
SHADOW_DY = 6        # drop shadow offset, straight down
SHADOW_BLUR = 4      # drop shadow blur (standard deviation)
SHADOW_OPACITY = 0.3
LIP = 8              # depth of the darker lip under raised buttons

INK = "#5A3216"      # dark brown: wood border, icon rims
SHADOW = "#3B2210"
WOOD = "#C8894B"
WOOD_BAND = "#D69B5E"
WOOD_GRAIN = "#A96B33"
WOOD_HI = "#EDBB80"
WOOD_LIP = "#8E5A2C"
DARK_WOOD = "#A9692F"    # pad keys: a little darker than the buttons
DARK_WOOD_BAND = "#B97A3F"
DARK_WOOD_GRAIN = "#86501F"
DARK_WOOD_LIP = "#6E4220"
CREAM = "#FFF4DC"
PAPER = "#FCEFD2"
PAPER_SHADE = "#EFD9B0"
CARD = "#FFF9EE"
GREEN = "#8DD165"
GREEN_DARK = "#2E6B2C"
GREEN_SHINE = "#CDF2A4"
GREEN_LIP = "#5FA640"
RED = "#E2453B"
RED_DARK = "#B8302B"
RED_INK = "#6E1F1C"
RED_SHINE = "#FF9C90"

FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"


def fmt(v):
    s = f"{v:.2f}".rstrip("0").rstrip(".")
    return "0" if s in ("-0", "") else s


def pts(points):
    return " ".join(f"{fmt(x)},{fmt(y)}" for x, y in points)


def svg(w, h, comment, body, defs=""):
    out = [f'<svg xmlns="http://www.w3.org/2000/svg" width="{w}" height="{h}" '
           f'viewBox="0 0 {w} {h}">',
           f"  <!-- {comment} -->"]
    if defs:
        out.append("  <defs>")
        out.extend("    " + d for d in defs)
        out.append("  </defs>")
    out.extend("  " + b for b in body)
    out.append("</svg>")
    return "\n".join(out) + "\n"


def soft_filter(fid="soft", blur=SHADOW_BLUR):
    return (f'<filter id="{fid}" x="-25%" y="-25%" width="150%" height="150%">'
            f'<feGaussianBlur stdDeviation="{fmt(blur)}"/></filter>')


def shadow(shape, dy=SHADOW_DY, opacity=SHADOW_OPACITY, fid="soft"):
    """The soft shadow of one shape (an element without paint attributes)."""
    return (f'<g filter="url(#{fid})" opacity="{fmt(opacity)}" fill="{SHADOW}" '
            f'transform="translate(0 {fmt(dy)})">{shape}</g>')


def rrect(x, y, w, h, r, extra=""):
    return (f'<rect x="{fmt(x)}" y="{fmt(y)}" width="{fmt(w)}" height="{fmt(h)}" '
            f'rx="{fmt(r)}"{extra}/>')


def circle(cx, cy, r, extra=""):
    return f'<circle cx="{fmt(cx)}" cy="{fmt(cy)}" r="{fmt(r)}"{extra}/>'


def top_rounded(x, y, w, h, r):
    """Path of a rectangle with only its top corners rounded (folder tab)."""
    return (f"M{fmt(x)} {fmt(y + h)} V{fmt(y + r)} A{fmt(r)} {fmt(r)} 0 0 1 {fmt(x + r)} {fmt(y)} "
            f"H{fmt(x + w - r)} A{fmt(r)} {fmt(r)} 0 0 1 {fmt(x + w)} {fmt(y + r)} V{fmt(y + h)} Z")


# ---------------------------------------------------------------- wood

def grain(rng, x0, x1, y0, y1, band, line, step=15.0, waves=2.0, amp=3.0):
    """Horizontal wood grain over a box: wavy dark lines and a few light bands.

    The waves are smooth over the whole width, so a 9-slice stretch of the middle
    only lengthens them."""
    out = []
    w = x1 - x0
    y = y0 + rng.uniform(0.2, 0.8) * step
    k = 0
    while y < y1:
        phase = rng.uniform(0, math.tau)
        a = amp * rng.uniform(0.5, 1.2)
        n = max(2, int(waves * 4))
        seg = []
        for i in range(n + 1):
            t = i / n
            px = x0 - 4 + t * (w + 8)
            py = y + a * math.sin(phase + t * waves * math.tau)
            seg.append((px, py))
        d = f"M{fmt(seg[0][0])} {fmt(seg[0][1])}"
        for i in range(1, len(seg)):
            mx = (seg[i - 1][0] + seg[i][0]) / 2
            d += f" Q{fmt(seg[i - 1][0])} {fmt(seg[i - 1][1])} {fmt(mx)} {fmt((seg[i - 1][1] + seg[i][1]) / 2)}"
        d += f" L{fmt(seg[-1][0])} {fmt(seg[-1][1])}"
        if k % 3 == 1:
            out.append(f'<path d="{d}" fill="none" stroke="{band}" '
                       f'stroke-width="{fmt(step * 0.45)}" opacity="0.8"/>')
        else:
            out.append(f'<path d="{d}" fill="none" stroke="{line}" '
                       f'stroke-width="{fmt(rng.choice((1.6, 2.2, 2.8)))}" opacity="0.7"/>')
        y += step * rng.uniform(0.7, 1.3)
        k += 1
    return out


def vgrain(rng, x0, x1, y0, y1, band, line, step=15.0):
    """Vertical grain: horizontal grain turned a quarter round the box."""
    inner = grain(rng, y0, y1, x0, x1, band, line, step)
    return [f'<g transform="matrix(0 1 1 0 0 0)">{"".join(inner)}</g>']


def raised(shape_face, shape_lip, clip_id, rng, box, wood=(WOOD, WOOD_BAND, WOOD_GRAIN, WOOD_LIP),
           highlight=None, step=15.0, shade_shape=None):
    """A raised wooden object: shadow, lip, grained face, highlight; shapes without paint."""
    face_col, band, line, lip = wood
    x0, y0, x1, y1 = box
    body = [shadow(shape_lip)]
    body.append(_paint(shape_lip, lip, INK))
    body.append(_paint(shape_face, face_col, "none"))
    body.append(f'<g clip-path="url(#{clip_id})">')
    body.extend("  " + g for g in grain(rng, x0, x1, y0, y1, band, line, step))
    if shade_shape:
        body.append("  " + shade_shape)
    body.append("</g>")
    if highlight:
        body.append(highlight)
    body.append(_paint(shape_face, "none", INK))
    defs = [soft_filter(), f'<clipPath id="{clip_id}">{shape_face}</clipPath>']
    return defs, body


def _paint(shape, fill, stroke, width=OUTLINE):
    attrs = f' fill="{fill}"'
    if stroke != "none":
        attrs += f' stroke="{stroke}" stroke-width="{fmt(width)}" stroke-linejoin="round"'
    return shape.replace("/>", attrs + "/>", 1)


def round_button():
    rng = random.Random(11)
    cx, cy, r = 100, 96, 84
    face = circle(cx, cy, r)
    lip = circle(cx, cy + LIP, r)
    hi = (f'<path d="M{fmt(cx - 62)} {fmt(cy - 22)} A66 66 0 0 1 {fmt(cx - 10)} {fmt(cy - 65)}" '
          f'fill="none" stroke="{WOOD_HI}" stroke-width="8" stroke-linecap="round"/>')
    shade = (f'<path d="M{fmt(cx - r)} {fmt(cy + 20)} A{r} {r} 0 0 0 {fmt(cx + r)} {fmt(cy + 20)} '
             f'V{fmt(cy + r + 4)} H{fmt(cx - r)} Z" fill="{WOOD_GRAIN}" opacity="0.25"/>')
    defs, body = raised(face, lip, "face", rng, (cx - r, cy - r, cx + r, cy + r),
                        highlight=hi, shade_shape=shade)
    return svg(200, 200, "Round wood button; its face is centred 4 units above the canvas "
               "centre, on a darker lip.", body, defs)


def pad_button():
    rng = random.Random(23)
    x, y, w, h, r = 14, 10, 192, 188, 40
    face = rrect(x, y, w, h, r)
    lip = rrect(x, y + LIP + 2, w, h, r)
    hi = (f'<path d="M{x + 12} {y + r + 4} Q{x + 12} {y + 12} {x + r + 4} {y + 12} H{x + w - r}" '
          f'fill="none" stroke="{WOOD_HI}" stroke-width="7" stroke-linecap="round" opacity="0.75"/>')
    shade = rrect(x, y + h - 40, w, 44, 0, f' fill="{DARK_WOOD_GRAIN}" opacity="0.25"')
    defs, body = raised(face, lip, "face", rng, (x, y, x + w, y + h),
                        wood=(DARK_WOOD, DARK_WOOD_BAND, DARK_WOOD_GRAIN, DARK_WOOD_LIP),
                        highlight=hi, shade_shape=shade, step=17)
    return svg(220, 220, "Direction pad key: a rounded square of darker wood on its lip.",
               body, defs)


def pill(name, colours, comment, seed, grained=True):
    """360 x 140 pill, 9-slice border 64: the caps stay inside the border columns."""
    rng = random.Random(seed)
    face_col, band, line, lip_col, ink, hi_col = colours
    x, y, w, h = 6, 6, 348, 116
    r = h / 2
    face = rrect(x, y, w, h, r)
    lip = rrect(x, y + LIP + 2, w, h, r)
    body = [shadow(lip)]
    body.append(_paint(lip, lip_col, ink))
    body.append(_paint(face, face_col, "none"))
    body.append('<g clip-path="url(#face)">')
    if grained:
        body.extend("  " + g for g in grain(rng, x, x + w, y, y + h, band, line, 16, waves=1.5))
    body.append("  " + rrect(x, y + h - 26, w, 30, 0, f' fill="{line}" opacity="0.22"'))
    body.append("</g>")
    body.append(f'<path d="M{fmt(x + r * 0.55)} {fmt(y + 19)} H{fmt(x + w - r * 0.55)}" fill="none" '
                f'stroke="{hi_col}" stroke-width="8" stroke-linecap="round" opacity="0.9"/>')
    body.append(_paint(face, "none", ink))
    defs = [soft_filter(), f'<clipPath id="face">{face}</clipPath>']
    return svg(360, 140, comment, body, defs)


def long_button():
    return pill("long", (WOOD, WOOD_BAND, WOOD_GRAIN, WOOD_LIP, INK, WOOD_HI),
                "Long wood button for labels; 9-slice, border 64.", 31)


def green_button():
    return pill("green", (GREEN, "#9ED978", "#79BF52", GREEN_LIP, GREEN_DARK, GREEN_SHINE),
                "Main action button in worm green; 9-slice, border 64.", 37, grained=False)


def tab():
    rng = random.Random(41)
    x, y, w, h, r = 6, 8, 308, 140, 40
    d = top_rounded(x, y, w, h, r)
    face = f'<path d="{d}"/>'
    body = [shadow(face, dy=3)]
    body.append(_paint(face, WOOD, "none"))
    body.append('<g clip-path="url(#face)">')
    body.extend("  " + g for g in grain(rng, x, x + w, y, y + h, WOOD_BAND, WOOD_GRAIN, 16, 1.5))
    body.append("</g>")
    body.append(f'<path d="M{x + 14} {y + r + 6} Q{x + 14} {y + 14} {x + r + 6} {y + 14} '
                f'H{x + w - r - 6}" fill="none" stroke="{WOOD_HI}" stroke-width="7" '
                f'stroke-linecap="round"/>')
    # open at the bottom: it joins what stands below it
    body.append(f'<path d="M{x} 140 V{y + r} A{r} {r} 0 0 1 {x + r} {y} H{x + w - r} '
                f'A{r} {r} 0 0 1 {x + w} {y + r} V140" fill="none" stroke="{INK}" '
                f'stroke-width="{OUTLINE}" stroke-linejoin="round"/>')
    defs = [soft_filter(), f'<clipPath id="face">{face}</clipPath>']
    return svg(320, 140, "Folder tab, top corners rounded, open at the bottom; 9-slice, "
               "border 56.", body, defs)


# ---------------------------------------------------------------- icons

RIM = OUTLINE * 2     # the rim stroke straddles the shape, so half of it shows outside
SOFT = 3              # cream corner rounding


class Icon:
    """A cream sticker icon on a 128 canvas: layers of shapes, each layer unioned and
    rimmed in brown, drawn in order; brown details go on top of their layer."""

    def __init__(self):
        self.layers = []

    def layer(self, fills=(), lines=(), details=()):
        # fills: path data; lines: (path data, width); details: full elements
        self.layers.append((list(fills), list(lines), list(details)))
        return self

    def _shapes(self, fills, lines, colour, grow):
        out = []
        for d in fills:
            # path data, or a whole element without paint (ellipse, circle)
            elem = d if d.startswith("<") else f'<path d="{d}"/>'
            out.append(elem.replace("/>", f' fill="{colour}" stroke="{colour}" '
                                    f'stroke-width="{fmt(grow)}" stroke-linejoin="round"/>', 1))
        for d, w in lines:
            out.append(f'<path d="{d}" fill="none" stroke="{colour}" '
                       f'stroke-width="{fmt(w + grow)}" stroke-linecap="round" '
                       f'stroke-linejoin="round"/>')
        return out

    def render(self, comment):
        body = [f'<g opacity="0.3" transform="translate(0 4)">']
        for fills, lines, _ in self.layers:
            body.extend("  " + s for s in self._shapes(fills, lines, SHADOW, RIM))
        body.append("</g>")
        for fills, lines, details in self.layers:
            body.extend(self._shapes(fills, lines, INK, RIM))
            body.extend(self._shapes(fills, lines, CREAM, SOFT))
            body.extend(details)
        return svg(128, 128, comment, body)


def polyd(points):
    return "M" + " L".join(f"{fmt(x)} {fmt(y)}" for x, y in points) + " Z"


def arrow_points():
    return [(18, 52), (62, 52), (62, 26), (108, 64), (62, 102), (62, 76), (18, 76)]


def icon_arrow():
    return Icon().layer(fills=[polyd(arrow_points())]).render(
        "Arrow pointing right; turned by the game for the other directions.")


def icon_back():
    p = [(128 - x, y) for x, y in arrow_points()]
    return Icon().layer(fills=[polyd(p)]).render("Back: an arrow pointing left.")


def icon_undo():
    shaft = "M44 50 H74 A27 27 0 0 1 74 104 H54"
    head = polyd([(18, 50), (50, 24), (50, 76)])
    return Icon().layer(fills=[head], lines=[(shaft, 18)]).render(
        "Undo: an arrow that turns back to the left.")


def icon_reset():
    # clockwise: from the upper right round the bottom to the top, head pointing right
    cx, cy, r = 64, 72, 35
    a0, a1 = math.radians(-12), math.radians(248)
    p0 = (cx + r * math.cos(a0), cy + r * math.sin(a0))
    p1 = (cx + r * math.cos(a1), cy + r * math.sin(a1))
    arc = f"M{fmt(p0[0])} {fmt(p0[1])} A{r} {r} 0 1 1 {fmt(p1[0])} {fmt(p1[1])}"
    tx, ty = -math.sin(a1), math.cos(a1)           # along the turn
    nx, ny = math.cos(a1), math.sin(a1)            # outward
    tip = (p1[0] + tx * 28, p1[1] + ty * 28)
    base = (p1[0] - tx * 2, p1[1] - ty * 2)
    head = polyd([(base[0] + nx * 22, base[1] + ny * 22), tip,
                  (base[0] - nx * 18, base[1] - ny * 18)])
    return Icon().layer(fills=[head], lines=[(arc, 17)]).render(
        "Reset: a circular arrow.")


def icon_hint():
    bulb = ("M64 18 C86 18 98 34 98 52 C98 66 90 74 84 82 C81 86 80 90 80 94 H48 "
            "C48 90 47 86 44 82 C38 74 30 66 30 52 C30 34 42 18 64 18 Z")
    base = "M48 94 H80 V106 Q80 114 72 114 H56 Q48 114 48 106 Z"
    details = [
        f'<path d="M49 102 H79" stroke="{INK}" stroke-width="4" stroke-linecap="round"/>',
        f'<path d="M56 94 V76 Q64 66 72 76 V94" fill="none" stroke="{INK}" stroke-width="4" '
        f'stroke-linecap="round" stroke-linejoin="round"/>',
        f'<path d="M44 48 Q46 36 58 31" fill="none" stroke="#F2D6A4" stroke-width="6" '
        f'stroke-linecap="round"/>',
    ]
    rays = []
    for ang in (-150, -30):
        a = math.radians(ang)
        c, s = math.cos(a), math.sin(a)
        rays.append((f"M{fmt(64 + 45 * c)} {fmt(52 + 45 * s)} L{fmt(64 + 56 * c)} {fmt(52 + 56 * s)}", 7))
    rays.append(("M14 56 H22", 7))
    rays.append(("M106 56 H114", 7))
    icon = Icon().layer(lines=rays).layer(fills=[bulb, base], details=details)
    return icon.render("Hint: a light bulb with a few rays.")


def icon_settings():
    cx, cy = 64, 64
    teeth, r_out, r_in = 8, 50, 38
    p = []
    for i in range(teeth):
        a = i * math.tau / teeth
        for da, rr in ((-0.30, r_in), (-0.19, r_out), (0.19, r_out), (0.30, r_in)):
            p.append((cx + rr * math.cos(a + da), cy + rr * math.sin(a + da)))
    hole = circle(cx, cy, 15, f' fill="{INK}"')
    return Icon().layer(fills=[polyd(p)], details=[hole]).render(
        "Settings: a gear with a hole in the middle.")


def icon_home():
    roof = polyd([(12, 64), (64, 18), (116, 64)])
    walls = polyd([(28, 56), (100, 56), (100, 110), (28, 110)])
    chimney = polyd([(82, 24), (96, 24), (96, 52), (82, 52)])
    door = rrect(54, 78, 20, 32, 5, f' fill="{INK}"')
    return Icon().layer(fills=[chimney, roof, walls], details=[door]).render(
        "Home: a house with a chimney and a door.")


def icon_shop():
    bag = "M30 46 H98 L106 106 Q107 114 99 114 H29 Q21 114 22 106 Z"
    handle = ("M46 58 V40 A18 18 0 0 1 82 40 V58", 9)
    details = [circle(46, 60, 4.5, f' fill="{INK}"'), circle(82, 60, 4.5, f' fill="{INK}"')]
    return Icon().layer(fills=[bag], lines=[handle], details=details).render(
        "Shop: a shopping bag with a handle.")


def icon_exit():
    frame = polyd([(20, 14), (76, 14), (76, 114), (20, 114)])
    leaf_inner = (f'<path d="M30 24 L58 32 V112 L30 104 Z" fill="{INK}" opacity="0.35"/>')
    knob = circle(50, 70, 4.5, f' fill="{INK}"')
    arrow = polyd([(62, 55), (88, 55), (88, 38), (114, 64), (88, 90), (88, 73), (62, 73)])
    icon = Icon().layer(fills=[frame], details=[leaf_inner, knob]).layer(fills=[arrow])
    return icon.render("Exit: a door with an arrow going out.")


def icon_close():
    return Icon().layer(lines=[("M34 34 L94 94", 22), ("M94 34 L34 94", 22)]).render(
        "Close: a cross.")


def icon_music():
    heads = [
        '<ellipse cx="38" cy="96" rx="17" ry="13" transform="rotate(-20 38 96)"/>',
        '<ellipse cx="90" cy="86" rx="17" ry="13" transform="rotate(-20 90 86)"/>',
    ]
    stems = [polyd([(49, 94), (49, 32), (58, 30), (58, 92)]),
             polyd([(101, 84), (101, 22), (110, 20), (110, 82)])]
    beam = polyd([(49, 30), (110, 18), (110, 38), (49, 50)])
    return Icon().layer(fills=heads + stems + [beam]).render("Music: two beamed notes.")


def icon_sound():
    speaker = polyd([(16, 48), (40, 48), (68, 24), (68, 104), (40, 80), (16, 80)])
    waves = []
    for r in (22, 40):
        a = math.radians(42)
        x0, y0 = 70 + r * math.cos(-a), 64 + r * math.sin(-a)
        x1, y1 = 70 + r * math.cos(a), 64 + r * math.sin(a)
        waves.append((f"M{fmt(x0)} {fmt(y0)} A{r} {r} 0 0 1 {fmt(x1)} {fmt(y1)}", 9))
    return Icon().layer(fills=[speaker], lines=waves).render(
        "Sound: a speaker with two waves.")


def icon_vibration():
    phone = "M50 16 H78 Q88 16 88 26 V102 Q88 112 78 112 H50 Q40 112 40 102 V26 Q40 16 50 16 Z"
    details = [rrect(48, 28, 32, 64, 3, f' fill="none" stroke="{INK}" stroke-width="4"'),
               circle(64, 102, 4, f' fill="{INK}"')]
    buzz = []
    for side in (-1, 1):
        for k, (x, half) in enumerate(((24, 20), (10, 12))):
            xx = 64 + side * (64 - x)
            buzz.append((f"M{fmt(xx)} {64 - half} V{64 + half}", 7))
    return Icon().layer(lines=buzz).layer(fills=[phone], details=details).render(
        "Vibration: a phone with buzz lines at its sides.")


def icon_ad():
    screen = "M24 22 H104 Q114 22 114 32 V86 Q114 96 104 96 H24 Q14 96 14 86 V32 Q14 22 24 22 Z"
    stand = polyd([(54, 96), (74, 96), (78, 110), (50, 110)])
    play = polyd([(54, 42), (82, 59), (54, 76)])
    details = [f'<path d="{play}" fill="{INK}" stroke="{INK}" stroke-width="5" '
               f'stroke-linejoin="round"/>']
    return Icon().layer(fills=[stand, screen], details=details).render(
        "Advertisement: a play triangle on a screen.")


def icon_lock():
    shackle = ("M42 60 V42 A22 22 0 0 1 86 42 V60", 14)
    body = "M38 56 H90 Q102 56 102 68 V102 Q102 114 90 114 H38 Q26 114 26 102 V68 Q26 56 38 56 Z"
    hole = (f'<path d="M64 72 A9 9 0 0 1 69 88.5 L72 100 H56 L59 88.5 A9 9 0 0 1 64 72 Z" '
            f'fill="{INK}"/>')
    return Icon().layer(lines=[shackle], fills=[body], details=[hole]).render(
        "Lock: a padlock.")


def badge():
    cx, cy, r = 48, 45, 36
    body = [shadow(circle(cx, cy, r + 4), dy=4),
            circle(cx, cy, r + 4.5, f' fill="{RED_INK}"'),
            circle(cx, cy, r - 2, f' fill="{RED}" stroke="#FFFFFF" stroke-width="7"'),
            f'<path d="M{cx - 22} {cy - 8} A24 24 0 0 1 {cx - 6} {cy - 24}" fill="none" '
            f'stroke="{RED_SHINE}" stroke-width="6" stroke-linecap="round"/>']
    return svg(96, 96, "Red count badge with a white rim.", body, [soft_filter()])


# ---------------------------------------------------------------- panels and controls

def panel():
    """Cream paper in a mitred wood frame; corners (nails, mitres) stay inside 64."""
    rng = random.Random(51)
    x0, y0, x1, y1, R, F = 6, 4, 250, 244, 26, 24
    outer = rrect(x0, y0, x1 - x0, y1 - y0, R)
    ix0, iy0, ix1, iy1 = x0 + F, y0 + F, x1 - F, y1 - F
    boards = {
        "top": [(x0, y0), (x1, y0), (ix1, iy0), (ix0, iy0)],
        "bottom": [(x0, y1), (x1, y1), (ix1, iy1), (ix0, iy1)],
        "left": [(x0, y0), (ix0, iy0), (ix0, iy1), (x0, y1)],
        "right": [(x1, y0), (ix1, iy0), (ix1, iy1), (x1, y1)],
    }
    body = [shadow(outer), _paint(outer, WOOD, "none"), '<g clip-path="url(#frame)">']
    for side, poly in boards.items():
        cid = f"b_{side}"
        body.append(f'  <g clip-path="url(#{cid})">')
        if side in ("top", "bottom"):
            lines = grain(rng, x0, x1, min(p[1] for p in poly), max(p[1] for p in poly),
                          WOOD_BAND, WOOD_GRAIN, 8, waves=1.0, amp=1.5)
        else:
            lines = vgrain(rng, min(p[0] for p in poly), max(p[0] for p in poly), y0, y1,
                           WOOD_BAND, WOOD_GRAIN, 8)
        body.extend("    " + g for g in lines)
        body.append("  </g>")
    # mitre joints and the lit top edge
    body.append(f'  <path d="M{x0} {y0} L{ix0} {iy0} M{x1} {y0} L{ix1} {iy0} M{x0} {y1} '
                f'L{ix0} {iy1} M{x1} {y1} L{ix1} {iy1}" stroke="{INK}" stroke-width="2.5" '
                f'opacity="0.55"/>')
    body.append(f'  <path d="M{x0} {y0 + 8} H{x1}" stroke="{WOOD_HI}" stroke-width="5"/>')
    body.append(f'  <path d="M{x0} {y1 - 6} H{x1}" stroke="{WOOD_LIP}" stroke-width="6" '
                f'opacity="0.6"/>')
    body.append("</g>")
    for nx, ny in ((x0 + 12, y0 + 13), (x1 - 12, y0 + 13), (x0 + 12, y1 - 12), (x1 - 12, y1 - 12)):
        body.append(circle(nx, ny, 4, f' fill="{WOOD_LIP}" stroke="{INK}" stroke-width="2"'))
    paper = rrect(ix0, iy0, ix1 - ix0, iy1 - iy0, 8)
    body.append(_paint(paper, PAPER, "none"))
    body.append(f'<g clip-path="url(#paper)"><path d="M{ix0} {iy0 + 4} H{ix1}" '
                f'stroke="{PAPER_SHADE}" stroke-width="12"/><path d="M{ix0 + 3} {iy0} '
                f'V{iy1}" stroke="{PAPER_SHADE}" stroke-width="6" opacity="0.6"/></g>')
    body.append(_paint(paper, "none", INK, 4))
    body.append(_paint(outer, "none", INK))
    defs = [soft_filter(), f'<clipPath id="frame">{outer}</clipPath>',
            f'<clipPath id="paper">{paper}</clipPath>']
    defs += [f'<clipPath id="b_{k}"><polygon points="{pts(v)}"/></clipPath>'
             for k, v in boards.items()]
    return svg(256, 256, "Cream paper panel in a mitred wood frame; 9-slice, border 64.",
               body, defs)


CARD_INK = "#A0714A"


def card():
    x, y, w, h, r = 6, 4, 180, 176, 22
    face = rrect(x, y, w, h, r)
    lip = rrect(x, y + 6, w, h, r)
    body = [shadow(lip, dy=4), _paint(lip, "#E9D4AE", CARD_INK), _paint(face, CARD, "none"),
            f'<g clip-path="url(#face)"><path d="M{x} {y + 10} H{x + w}" stroke="#FFFFFF" '
            f'stroke-width="8" opacity="0.8"/></g>',
            _paint(face, "none", CARD_INK)]
    defs = [soft_filter(), f'<clipPath id="face">{face}</clipPath>']
    return svg(192, 192, "Light card for a level cell; 9-slice, border 48.", body, defs)


def _groove(fill, inner_shadow, ink, comment, shine=None):
    x, y, w, h = 3, 7, 394, 34
    face = rrect(x, y, w, h, h / 2)
    body = [_paint(face, fill, "none"),
            f'<g clip-path="url(#face)"><path d="M{x} {y + 3} H{x + w}" stroke="{inner_shadow}" '
            f'stroke-width="10" opacity="0.55"/></g>']
    if shine:
        body.append(f'<path d="M{x + 15} {y + 11} H{x + w - 15}" stroke="{shine}" '
                    f'stroke-width="5" stroke-linecap="round"/>')
    body.append(_paint(face, "none", ink))
    return svg(400, 48, comment, body, [f'<clipPath id="face">{face}</clipPath>'])


def slider_track():
    return _groove("#D8B88C", "#9C7248", INK,
                   "Slider groove, sunk into the paper; 9-slice, border 24.")


def slider_fill():
    return _groove(GREEN, GREEN_LIP, GREEN_DARK,
                   "Slider fill in worm green over the groove; 9-slice, border 24.",
                   shine=GREEN_SHINE)


def slider_handle():
    rng = random.Random(61)
    cx, cy, r = 48, 44, 34
    face = circle(cx, cy, r)
    lip = circle(cx, cy + 6, r)
    hi = (f'<path d="M{cx - 24} {cy - 10} A26 26 0 0 1 {cx - 6} {cy - 26}" fill="none" '
          f'stroke="{WOOD_HI}" stroke-width="6" stroke-linecap="round"/>')
    defs, body = raised(face, lip, "face", rng, (cx - r, cy - r, cx + r, cy + r), highlight=hi,
                        step=11)
    body.append(circle(cx, cy, 11, f' fill="{WOOD_LIP}" stroke="{INK}" stroke-width="3" '
                       f'opacity="0.8"'))
    return svg(96, 96, "Slider knob of wood.", body, defs)


def toggle(on):
    x, y, w, h = 6, 14, 188, 72
    track = rrect(x, y, w, h, h / 2)
    fill, inner, ink = (GREEN, GREEN_LIP, GREEN_DARK) if on else ("#C4BEB4", "#8F877C", "#625C55")
    kx = x + w - h / 2 if on else x + h / 2
    ky, kr = 48, 30
    body = [_paint(track, fill, "none"),
            f'<g clip-path="url(#track)"><path d="M{x} {y + 4} H{x + w}" stroke="{inner}" '
            f'stroke-width="12" opacity="0.55"/></g>',
            _paint(track, "none", ink)]
    knob = circle(kx, ky, kr)
    body += [shadow(circle(kx, ky + 3, kr), dy=3),
             _paint(circle(kx, ky + 5, kr), "#E3CFA8", INK),
             _paint(knob, CREAM, INK),
             f'<path d="M{fmt(kx - 18)} {ky - 6} A20 20 0 0 1 {fmt(kx - 4)} {ky - 20}" '
             f'fill="none" stroke="#FFFFFF" stroke-width="5" stroke-linecap="round"/>']
    state = "on: green, knob at the right" if on else "off: grey, knob at the left"
    return svg(200, 100, f"Switch, {state}.", body,
               [soft_filter(), f'<clipPath id="track">{track}</clipPath>'])


# ---------------------------------------------------------------- main

PICTURES = {
    "ui_button_round": round_button,
    "ui_button_pad": pad_button,
    "ui_button_long": long_button,
    "ui_button_green": green_button,
    "ui_tab": tab,
    "ui_icon_arrow": icon_arrow,
    "ui_icon_undo": icon_undo,
    "ui_icon_reset": icon_reset,
    "ui_icon_hint": icon_hint,
    "ui_icon_settings": icon_settings,
    "ui_icon_home": icon_home,
    "ui_icon_shop": icon_shop,
    "ui_icon_exit": icon_exit,
    "ui_icon_close": icon_close,
    "ui_icon_back": icon_back,
    "ui_icon_music": icon_music,
    "ui_icon_sound": icon_sound,
    "ui_icon_vibration": icon_vibration,
    "ui_icon_ad": icon_ad,
    "ui_icon_lock": icon_lock,
    "ui_badge": badge,
    "ui_panel": panel,
    "ui_card": card,
    "ui_slider_track": slider_track,
    "ui_slider_fill": slider_fill,
    "ui_slider_handle": slider_handle,
    "ui_toggle_off": lambda: toggle(False),
    "ui_toggle_on": lambda: toggle(True),
}


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    out_dir = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "..", "assets", "art")
    for name, make in PICTURES.items():
        with open(os.path.join(out_dir, name + ".svg"), "w", encoding="utf-8") as f:
            f.write(make())
    print(f"wrote {len(PICTURES)} pictures to {os.path.normpath(out_dir)}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
