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
GOLD = "#F6C445"
GOLD_DARK = "#8A5A12"
GOLD_SHADE = "#E0A52E"
GOLD_SHINE = "#FFF0B0"

FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"


def fmt(v):
    s = f"{v:.2f}".rstrip("0").rstrip(".")
    return "0" if s in ("-0", "") else s


def pts(points):
    return " ".join(f"{fmt(x)},{fmt(y)}" for x, y in points)


def svg(w, h, comment, body, defs=""):
    xlink = (' xmlns:xlink="http://www.w3.org/1999/xlink"'
             if any("xlink:" in b for b in body) else "")
    out = [f'<svg xmlns="http://www.w3.org/2000/svg"{xlink} width="{w}" height="{h}" '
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
    cx, cy, r = 100, 100, 80
    face = circle(cx, cy, r)
    lip = circle(cx, cy + LIP, r)
    hi = (f'<path d="M{fmt(cx - 62)} {fmt(cy - 22)} A66 66 0 0 1 {fmt(cx - 10)} {fmt(cy - 65)}" '
          f'fill="none" stroke="{WOOD_HI}" stroke-width="8" stroke-linecap="round"/>')
    shade = (f'<path d="M{fmt(cx - r)} {fmt(cy + 20)} A{r} {r} 0 0 0 {fmt(cx + r)} {fmt(cy + 20)} '
             f'V{fmt(cy + r + 4)} H{fmt(cx - r)} Z" fill="{WOOD_GRAIN}" opacity="0.25"/>')
    defs, body = raised(face, lip, "face", rng, (cx - r, cy - r, cx + r, cy + r),
                        highlight=hi, shade_shape=shade)
    return svg(200, 200, "Round wood button on a darker lip; the face is centred on the "
               "canvas.", body, defs)


def pad_button():
    rng = random.Random(23)
    x, y, w, h, r = 18, 20, 184, 180, 40
    face = rrect(x, y, w, h, r)
    lip = rrect(x, y + LIP, w, h, r)
    hi = (f'<path d="M{x + 12} {y + r + 4} Q{x + 12} {y + 12} {x + r + 4} {y + 12} H{x + w - r}" '
          f'fill="none" stroke="{WOOD_HI}" stroke-width="7" stroke-linecap="round" opacity="0.75"/>')
    shade = rrect(x, y + h - 40, w, 44, 0, f' fill="{DARK_WOOD_GRAIN}" opacity="0.25"')
    defs, body = raised(face, lip, "face", rng, (x, y, x + w, y + h),
                        wood=(DARK_WOOD, DARK_WOOD_BAND, DARK_WOOD_GRAIN, DARK_WOOD_LIP),
                        highlight=hi, shade_shape=shade, step=17)
    return svg(220, 220, "Direction pad key: a rounded square of darker wood on its lip; "
               "the face is centred on the canvas.",
               body, defs)


def pill(name, colours, comment, seed, grained=True):
    """360 x 140 pill, 9-slice border 64: the caps stay inside the border columns."""
    rng = random.Random(seed)
    face_col, band, line, lip_col, ink, hi_col = colours
    x, y, w, h = 8, 14, 344, 112
    r = h / 2
    face = rrect(x, y, w, h, r)
    lip = rrect(x, y + LIP, w, h, r)
    body = [shadow(lip, dy=4)]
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


def star():
    """The rate dialog's star: gold with a brown rim, lifted off the panel like the badge."""
    cx, cy = 64, 66
    outer, inner = 54, 24
    points = []
    for i in range(10):
        a = math.radians(-90 + i * 36)
        r = outer if i % 2 == 0 else inner
        points.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    d = polyd(points)
    # the lower half a shade darker, so the star reads as bevelled at any size
    lower = polyd([(cx - 60, cy + 4), (cx + 60, cy + 4), (cx + 60, cy + 70), (cx - 60, cy + 70)])
    body = [shadow(f'<path d="{d}" stroke="{SHADOW}" stroke-width="{OUTLINE * 2}" '
                   'stroke-linejoin="round"/>', dy=4),
            f'<path d="{d}" fill="{GOLD_DARK}" stroke="{GOLD_DARK}" stroke-width="{OUTLINE * 2}" '
            'stroke-linejoin="round"/>',
            f'<path d="{d}" fill="{GOLD}" stroke="{GOLD}" stroke-width="3" stroke-linejoin="round"/>',
            '<g clip-path="url(#star)">',
            f'  <path d="{lower}" fill="{GOLD_SHADE}"/>',
            "</g>",
            f'<path d="M{fmt(cx - 8)} {fmt(cy - 34)} L{fmt(cx - 16)} {fmt(cy - 14)}" fill="none" '
            f'stroke="{GOLD_SHINE}" stroke-width="7" stroke-linecap="round"/>',
            circle(cx + 18, cy - 4, 3.5, f' fill="{GOLD_SHINE}"')]
    defs = [soft_filter(), f'<clipPath id="star"><path d="{d}"/></clipPath>']
    return svg(128, 128, "Gold star with a brown rim for the rate dialog; centred on the canvas.",
               body, defs)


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


# ---------------------------------------------------------------- glyph outlines

class Font:
    """Just enough of a TrueType file to turn text into outline paths: cmap format 4,
    horizontal advances, and simple or composite glyphs from glyf."""

    def __init__(self, path):
        with open(path, "rb") as f:
            self.data = data = f.read()
        n = struct.unpack_from(">H", data, 4)[0]
        self.tables = {}
        for i in range(n):
            tag, _, off, ln = struct.unpack_from(">4sIII", data, 12 + 16 * i)
            self.tables[tag.decode("latin-1")] = off
        head = self.tables["head"]
        self.units = struct.unpack_from(">H", data, head + 18)[0]
        self.long_loca = struct.unpack_from(">h", data, head + 50)[0] == 1
        self.n_hmetrics = struct.unpack_from(">H", data, self.tables["hhea"] + 34)[0]
        self.cmap = self._cmap()

    def _cmap(self):
        data, base = self.data, self.tables["cmap"]
        count = struct.unpack_from(">H", data, base + 2)[0]
        for i in range(count):
            plat, enc, off = struct.unpack_from(">HHI", data, base + 4 + 8 * i)
            sub = base + off
            if (plat, enc) in ((3, 1), (0, 3)) and struct.unpack_from(">H", data, sub)[0] == 4:
                return sub
        raise RuntimeError("font has no Unicode cmap (format 4)")

    def glyph_index(self, ch):
        data, sub, code = self.data, self.cmap, ord(ch)
        segs = struct.unpack_from(">H", data, sub + 6)[0] // 2
        ends = sub + 14
        starts = ends + 2 * segs + 2
        deltas = starts + 2 * segs
        ranges = deltas + 2 * segs
        for i in range(segs):
            end, start = struct.unpack_from(">HH", data, ends + 2 * i)[0], \
                struct.unpack_from(">H", data, starts + 2 * i)[0]
            if start <= code <= end:
                delta = struct.unpack_from(">h", data, deltas + 2 * i)[0]
                ro = struct.unpack_from(">H", data, ranges + 2 * i)[0]
                if ro == 0:
                    return (code + delta) & 0xFFFF
                g = struct.unpack_from(">H", data, ranges + 2 * i + ro + 2 * (code - start))[0]
                return (g + delta) & 0xFFFF if g else 0
        return 0

    def advance(self, g):
        i = min(g, self.n_hmetrics - 1)
        return struct.unpack_from(">H", self.data, self.tables["hmtx"] + 4 * i)[0]

    def _glyph_offset(self, g):
        loca = self.tables["loca"]
        if self.long_loca:
            a, b = struct.unpack_from(">II", self.data, loca + 4 * g)
        else:
            a, b = (2 * v for v in struct.unpack_from(">HH", self.data, loca + 2 * g))
        return (self.tables["glyf"] + a, b - a)

    def contours(self, g):
        """Contours of glyph g as lists of (x, y, on_curve), font units, y up."""
        data = self.data
        off, length = self._glyph_offset(g)
        if length == 0:
            return []
        nc = struct.unpack_from(">h", data, off)[0]
        p = off + 10
        if nc < 0:
            return self._composite(p)
        ends = struct.unpack_from(f">{nc}H", data, p)
        p += 2 * nc
        p += 2 + struct.unpack_from(">H", data, p)[0]
        npts = ends[-1] + 1
        flags = []
        while len(flags) < npts:
            f = data[p]
            p += 1
            flags.append(f)
            if f & 8:
                flags.extend([f] * data[p])
                p += 1
        coords = []
        for short, same in ((2, 16), (4, 32)):
            v, vals = 0, []
            for f in flags:
                if f & short:
                    d = data[p]
                    p += 1
                    v += d if f & same else -d
                elif not f & same:
                    v += struct.unpack_from(">h", data, p)[0]
                    p += 2
                vals.append(v)
            coords.append(vals)
        out, start = [], 0
        for e in ends:
            out.append([(coords[0][i], coords[1][i], bool(flags[i] & 1))
                        for i in range(start, e + 1)])
            start = e + 1
        return out

    def _composite(self, p):
        data, out = self.data, []
        while True:
            flags, g = struct.unpack_from(">HH", data, p)
            p += 4
            if flags & 1:
                dx, dy = struct.unpack_from(">hh", data, p)
                p += 4
            else:
                dx, dy = struct.unpack_from(">bb", data, p)
                p += 2
            if flags & 8:
                p += 2
            elif flags & 0x40:
                p += 4
            elif flags & 0x80:
                p += 8
            for c in self.contours(g):
                out.append([(x + dx, y + dy, on) for x, y, on in c])
            if not flags & 0x20:
                return out

    def text_path(self, text, size, x, baseline, tracking=0.0):
        """SVG path data of text set at size design units, left end at x."""
        s = size / self.units
        parts = []
        for ch in text:
            g = self.glyph_index(ch)
            for c in self.contours(g):
                parts.append(_contour_path(c, lambda px, py: (x + px * s, baseline - py * s)))
            x += self.advance(g) * s + tracking
        return " ".join(parts), x

    def width(self, text, size, tracking=0.0):
        return self.text_path(text, size, 0, 0, tracking)[1] - tracking


def _contour_path(points, to):
    """One closed quadratic contour; off-curve pairs imply the on-curve point between."""
    n = len(points)
    start = next((i for i, p in enumerate(points) if p[2]), None)
    if start is None:          # all off-curve: begin between the first two
        a, b = points[0], points[1]
        points = [((a[0] + b[0]) / 2, (a[1] + b[1]) / 2, True)] + points
        start, n = 0, n + 1
    seq = points[start:] + points[:start] + [points[start]]
    x0, y0 = to(seq[0][0], seq[0][1])
    d = [f"M{fmt(x0)} {fmt(y0)}"]
    ctrl = None
    for px, py, on in seq[1:]:
        if on:
            if ctrl is None:
                d.append(f"L{fmt(to(px, py)[0])} {fmt(to(px, py)[1])}")
            else:
                cx, cy = to(*ctrl)
                ex, ey = to(px, py)
                d.append(f"Q{fmt(cx)} {fmt(cy)} {fmt(ex)} {fmt(ey)}")
            ctrl = None
        else:
            if ctrl is not None:
                mx, my = (ctrl[0] + px) / 2, (ctrl[1] + py) / 2
                cx, cy = to(*ctrl)
                ex, ey = to(mx, my)
                d.append(f"Q{fmt(cx)} {fmt(cy)} {fmt(ex)} {fmt(ey)}")
            ctrl = (px, py)
    if ctrl is not None:
        cx, cy = to(*ctrl)
        ex, ey = to(seq[-1][0], seq[-1][1])
        d.append(f"Q{fmt(cx)} {fmt(cy)} {fmt(ex)} {fmt(ey)}")
    return "".join(d) + "Z"


# ---------------------------------------------------------------- big pieces

def plank():
    """1200 x 300, filled edge to edge: stacked 300 apart, the dark edges of two planks
    meet in one seam and nothing shows between them."""
    rng = random.Random(71)
    W, H = 1200, 300
    body = [f'<rect width="{W}" height="{H}" fill="{WOOD}"/>']
    body.extend(grain(rng, 0, W, 14, H - 24, WOOD_BAND, WOOD_GRAIN, 15, waves=3.5, amp=4))
    # two knots, the grain ringing round them
    for kx, ky, rx, ry in ((430, 178, 38, 15), (905, 96, 26, 11)):
        for k in range(3):
            body.append(f'<ellipse cx="{kx}" cy="{ky}" rx="{rx + 14 * k}" ry="{ry + 7 * k}" '
                        f'fill="none" stroke="{WOOD_GRAIN}" stroke-width="{3 - k * 0.6:.1f}" '
                        f'opacity="{0.75 - 0.2 * k:.2f}"/>')
        body.append(f'<ellipse cx="{kx}" cy="{ky}" rx="{rx}" ry="{ry}" fill="#8E5A2C"/>')
        body.append(f'<ellipse cx="{kx - 6}" cy="{ky - 3}" rx="{rx * 0.45:.1f}" '
                    f'ry="{ry * 0.4:.1f}" fill="#6E4220"/>')
    body += [
        f'<rect y="{H - 34}" width="{W}" height="27" fill="{WOOD_LIP}" opacity="0.4"/>',
        f'<rect y="7" width="{W}" height="8" fill="{WOOD_HI}" opacity="0.85"/>',
        f'<rect width="{W}" height="7" fill="{INK}"/>',
        f'<rect y="{H - 7}" width="{W}" height="7" fill="{INK}"/>',
        f'<rect width="7" height="{H}" fill="{INK}"/>',
        f'<rect x="{W - 7}" width="7" height="{H}" fill="{INK}"/>',
    ]
    for x in (112, W - 112):
        for y in (82, 214):
            body += [circle(x, y + 3, 15, f' fill="{INK}" opacity="0.45"'),
                     circle(x, y, 13, f' fill="#A49C92" stroke="{INK}" stroke-width="4"'),
                     f'<path d="M{x - 7} {y - 3} A8 8 0 0 1 {x + 1} {y - 8}" fill="none" '
                     f'stroke="#EDE9E2" stroke-width="3.5" stroke-linecap="round"/>']
    return svg(W, H, "One plank of the loading transition, nailed at both ends; planks "
               "placed 300 apart close without a gap.", body)


def smoke():
    puffs = ((128, 142, 76), (78, 154, 52), (180, 154, 54), (104, 100, 50), (158, 100, 48),
             (128, 184, 48), (56, 118, 30), (206, 116, 30))
    defs = ['<radialGradient id="puff">'
            '<stop offset="0" stop-color="#F3E1C0" stop-opacity="0.9"/>'
            '<stop offset="0.55" stop-color="#E8CFA4" stop-opacity="0.65"/>'
            '<stop offset="1" stop-color="#E2C596" stop-opacity="0"/></radialGradient>']
    body = [circle(x, y, r, ' fill="url(#puff)"') for x, y, r in puffs]
    rng = random.Random(81)
    for _ in range(9):
        x, y = rng.uniform(60, 196), rng.uniform(80, 200)
        a = rng.uniform(0, 180)
        body.append(f'<ellipse cx="{fmt(x)}" cy="{fmt(y)}" rx="{fmt(rng.uniform(3, 6))}" '
                    f'ry="2" fill="#D9AC74" opacity="0.55" transform="rotate({fmt(a)} '
                    f'{fmt(x)} {fmt(y)})"/>')
    return svg(256, 256, "A soft puff of sawdust, light and half see-through.", body, defs)


def worm_parts(path_d, width=64):
    """A worm body along a path: dark rim, green, and the light shine along its top."""
    return [f'<path d="{path_d}" fill="none" stroke="{GREEN_DARK}" stroke-width="{width + 12}" '
            f'stroke-linecap="round"/>',
            f'<path d="{path_d}" fill="none" stroke="{GREEN}" stroke-width="{width}" '
            f'stroke-linecap="round"/>']


def logo():
    font = Font(FONT)
    size, tracking = 150, 2
    text_w = font.width("Sawdust", size, tracking)
    x = 450 - text_w / 2
    d, _ = font.text_path("Sawdust", size, x, 282, tracking)
    rng = random.Random(91)
    sx0, sy0, sx1, sy1, R = 36, 124, 864, 330, 30
    sign = rrect(sx0, sy0, sx1 - sx0, sy1 - sy0 - LIP, R)
    sign_lip = rrect(sx0, sy0 + LIP, sx1 - sx0, sy1 - sy0 - LIP, R)
    mid = (sy0 + sy1 - LIP) / 2
    body = []
    # the worm behind the sign: a loop of body and the head peeking over the top edge
    arch = "M560 200 V112 A68 68 0 0 1 696 112 V200"
    body += worm_parts(arch, 58)
    body.append(f'<path d="M580 98 C588 80 604 68 624 66" fill="none" stroke="{GREEN_SHINE}" '
                f'stroke-width="8" stroke-linecap="round"/>')
    hx, hy = 786, 98
    body += [f'<ellipse cx="{hx}" cy="{hy}" rx="56" ry="50" fill="{GREEN}" stroke="{GREEN_DARK}" '
             f'stroke-width="{OUTLINE}"/>',
             f'<path d="M{hx - 34} {hy - 26} C{hx - 24} {hy - 40} {hx - 6} {hy - 46} {hx + 10} {hy - 45}" '
             f'fill="none" stroke="{GREEN_SHINE}" stroke-width="8" stroke-linecap="round"/>',
             f'<g stroke="{GREEN_DARK}" stroke-width="3.5" fill="#FFFFFF">'
             f'<ellipse cx="{hx - 20}" cy="{hy - 4}" rx="15" ry="17"/>'
             f'<ellipse cx="{hx + 16}" cy="{hy - 4}" rx="14" ry="16"/></g>',
             circle(hx - 24, hy + 2, 8, ' fill="#26301F"'),
             circle(hx + 12, hy + 2, 7.5, ' fill="#26301F"'),
             circle(hx - 21, hy - 2, 3, ' fill="#FFFFFF"'),
             f'<ellipse cx="{hx + 38}" cy="{hy + 18}" rx="9" ry="5.5" fill="#F4979E" opacity="0.85"/>',
             f'<ellipse cx="{hx - 44}" cy="{hy + 18}" rx="7" ry="5" fill="#F4979E" opacity="0.85"/>',
             circle(hx + 15, hy - 2, 2.8, ' fill="#FFFFFF"')]
    # the sign: two boards on a darker lip
    body += [shadow(sign_lip), _paint(sign_lip, WOOD_LIP, INK), _paint(sign, WOOD, "none"),
             '<g clip-path="url(#sign)">']
    body.extend("  " + g for g in grain(rng, sx0, sx1, sy0, mid, WOOD_BAND, WOOD_GRAIN, 18,
                                        waves=2.0, amp=3))
    body.extend("  " + g for g in grain(rng, sx0, sx1, mid, sy1, WOOD_BAND, WOOD_GRAIN, 18,
                                        waves=2.5, amp=3))
    body += [f'  <path d="M{sx0} {fmt(mid)} H{sx1}" stroke="{INK}" stroke-width="4" opacity="0.8"/>',
             f'  <path d="M{sx0} {fmt(mid + 4)} H{sx1}" stroke="{WOOD_HI}" stroke-width="3" '
             f'opacity="0.8"/>',
             f'  <path d="M{sx0} {sy0 + 10} H{sx1}" stroke="{WOOD_HI}" stroke-width="6"/>',
             "</g>", _paint(sign, "none", INK)]
    for nx in (sx0 + 30, sx1 - 30):
        for ny in (sy0 + 38, sy1 - LIP - 34):
            body += [circle(nx, ny, 8, f' fill="#A49C92" stroke="{INK}" stroke-width="3"'),
                     f'<path d="M{nx - 4} {ny - 2} A4 4 0 0 1 {nx} {ny - 5}" fill="none" '
                     f'stroke="#EDE9E2" stroke-width="2" stroke-linecap="round"/>']
    # the title: brown extrusion, brown rim, cream face lit from above
    body += [f'<use xlink:href="#title" y="9" fill="{INK}" stroke="{INK}" '
             f'stroke-width="16" stroke-linejoin="round"/>',
             f'<use xlink:href="#title" fill="{INK}" stroke="{INK}" stroke-width="16" '
             f'stroke-linejoin="round"/>',
             '<use xlink:href="#title" fill="url(#letters)"/>']
    defs = [soft_filter(), f'<clipPath id="sign">{sign}</clipPath>', f'<path id="title" d="{d}"/>',
            f'<linearGradient id="letters" gradientUnits="userSpaceOnUse" x1="0" y1="172" x2="0" '
            f'y2="284"><stop offset="0" stop-color="#FFFBEF"/><stop offset="0.55" '
            f'stop-color="{CREAM}"/><stop offset="1" stop-color="#F2D6A2"/></linearGradient>']
    return svg(900, 360, "Title: \"Sawdust\" on a wooden sign, the worm peeking over it. "
               "Letters are DejaVu Sans Bold outlines.", body, defs)


def ribbon():
    """Band over two swallow-tailed ends; only the ends (120 units) are kept in a
    stretch, and the whole is flat enough to stretch in height too."""
    band_y0, band_y1, bx = 22, 138, 62
    tail = [(112, 62), (12, 62), (44, 119), (12, 176), (112, 176)]
    fold = [(bx, band_y1), (112, band_y1), (112, 176)]
    mirror = lambda p: [(800 - x, y) for x, y in p]
    band = rrect(bx, band_y0, 800 - 2 * bx, band_y1 - band_y0, 6)
    body = []
    for t in (tail, mirror(tail)):
        body.append(shadow(f'<polygon points="{pts(t)}"/>'))
    body.append(shadow(band))
    for t in (tail, mirror(tail)):
        body.append(f'<polygon points="{pts(t)}" fill="{RED_DARK}" stroke="{RED_INK}" '
                    f'stroke-width="{OUTLINE}" stroke-linejoin="round"/>')
        xs = [x for x, _ in t]
        body.append(f'<path d="M{min(xs) + 10} {t[1][1] + 16} H{max(xs) - 10}" stroke="#CF4A40" '
                    f'stroke-width="5" opacity="0.8"/>')
    for f in (fold, mirror(fold)):
        body.append(f'<polygon points="{pts(f)}" fill="#7E2420" stroke="{RED_INK}" '
                    f'stroke-width="{OUTLINE}" stroke-linejoin="round"/>')
    body += [_paint(band, RED, "none"),
             f'<g clip-path="url(#band)"><rect x="0" y="{band_y1 - 26}" width="800" height="30" '
             f'fill="{RED_DARK}" opacity="0.55"/><path d="M0 {band_y0 + 12} H800" '
             f'stroke="{RED_SHINE}" stroke-width="7" opacity="0.85"/></g>',
             _paint(band, "none", RED_INK)]
    defs = [soft_filter(), f'<clipPath id="band">{band}</clipPath>']
    return svg(800, 200, "Banner ribbon for a title; 9-slice, left and right border 120, "
               "none at top and bottom.", body, defs)


def curl(cx, cy, r, turns, rot, colour, width):
    """A wood shaving: a short spiral."""
    n = int(turns * 16)
    p = []
    for i in range(n + 1):
        t = i / n
        a = math.radians(rot) + t * turns * math.tau
        rr = r * (0.25 + 0.75 * t)
        p.append((cx + rr * math.cos(a), cy + rr * math.sin(a) * 0.8))
    d = "M" + " L".join(f"{fmt(x)} {fmt(y)}" for x, y in p)
    return (f'<path d="{d}" fill="none" stroke="{colour}" stroke-width="{fmt(width)}" '
            f'stroke-linecap="round" stroke-linejoin="round"/>')


def sawdust():
    body = [f'<ellipse cx="128" cy="58" rx="118" ry="6" fill="{SHADOW}" opacity="0.18"/>',
            '<path d="M10 58 C30 50 44 34 70 30 C92 18 112 14 132 18 C156 14 180 24 196 34 '
            'C218 38 234 50 246 58 Z" fill="#E4BE88"/>',
            '<path d="M10 58 C30 50 44 34 70 30 C92 18 112 14 132 18 C156 14 180 24 196 34 '
            'C218 38 234 50 246 58 Z" fill="none" stroke="#B9844E" stroke-width="3" '
            'stroke-linejoin="round"/>',
            '<path d="M40 46 C66 38 96 40 128 36 C160 34 192 40 218 50" fill="none" '
            'stroke="#CFA26B" stroke-width="6" stroke-linecap="round" opacity="0.7"/>',
            '<path d="M76 28 C96 22 112 20 130 22" fill="none" stroke="#F5DCB2" '
            'stroke-width="5" stroke-linecap="round"/>']
    rng = random.Random(101)
    for _ in range(26):
        x, y = rng.uniform(30, 226), rng.uniform(30, 56)
        body.append(circle(x, y, rng.uniform(1.2, 2.4),
                           f' fill="{rng.choice(("#B9844E", "#F5DCB2", "#A96B33"))}"'))
    for cx, cy, r, rot in ((58, 34, 11, 20), (116, 14, 12, 200), (170, 22, 10, 100),
                           (214, 40, 9, 300), (92, 44, 8, 60)):
        body.append(curl(cx, cy + 1, r, 1.6, rot, "#8E5A2C", 5.5))
        body.append(curl(cx, cy, r, 1.6, rot, "#D69B5E", 3.5))
        body.append(curl(cx, cy - 0.8, r, 1.6, rot, "#F5DCB2", 1.4))
    return svg(256, 64, "A small pile of sawdust and shavings.", body)


def backdrop():
    """The home screen's wall: pale boards, tools hanging on pegs at the top corners, the
    bench with sawdust at the foot. Everything faint, so the list reads on it."""
    W, H = 1080, 1920
    tone = "#CDB48E"
    defs = ['<linearGradient id="wall" x1="0" y1="0" x2="0" y2="1">'
            '<stop offset="0" stop-color="#F7EDDA"/><stop offset="1" stop-color="#ECDBBD"/>'
            '</linearGradient>',
            '<radialGradient id="light" cx="0.5" cy="0.3" r="0.7">'
            '<stop offset="0" stop-color="#FFFAEF" stop-opacity="0.9"/>'
            '<stop offset="1" stop-color="#FFFAEF" stop-opacity="0"/></radialGradient>',
            '<radialGradient id="vignette" cx="0.5" cy="0.45" r="0.8">'
            '<stop offset="0.65" stop-color="#6B4A2A" stop-opacity="0"/>'
            '<stop offset="1" stop-color="#6B4A2A" stop-opacity="0.18"/></radialGradient>']
    body = [f'<rect width="{W}" height="{H}" fill="url(#wall)"/>']
    # boards: a seam every 180 units, a faint grain and a nail pair top and bottom
    rng = random.Random(111)
    body.append(f'<g opacity="0.35">')
    for i in range(1, 6):
        x = i * 180
        body.append(f'  <rect x="{x - 2}" width="4" height="{H}" fill="{tone}"/>')
        body.append(f'  <rect x="{x + 2}" width="3" height="{H}" fill="#FFF8EA"/>')
    for i in range(6):
        x0 = i * 180
        for _ in range(3):
            x = x0 + rng.uniform(25, 155)
            y0, y1 = rng.uniform(0, 900), rng.uniform(1000, H)
            body.append(f'  <path d="M{fmt(x)} {fmt(y0)} C{fmt(x + rng.uniform(-10, 10))} '
                        f'{fmt(y0 + 300)} {fmt(x + rng.uniform(-10, 10))} {fmt(y1 - 300)} '
                        f'{fmt(x + rng.uniform(-4, 4))} {fmt(y1)}" fill="none" stroke="{tone}" '
                        f'stroke-width="2" opacity="0.6"/>')
        for y in (40, H - 260):
            body.append(f'  {circle(x0 + 90, y, 5, f" fill={chr(34)}{tone}{chr(34)}")}')
    body.append("</g>")
    body.append(f'<rect width="{W}" height="{H}" fill="url(#light)"/>')
    # tools hanging at the top corners, drawn as soft shapes in the wall's tone
    saw = ('<g transform="translate(150 300) rotate(-28)">'
           '<path d="M-10 -30 L260 -8 L260 22 L-10 40 Z"/>'
           '<path d="M-10 40 ' + " ".join(f"L{x} {44 if k % 2 else 36}" for k, x in
                                         enumerate(range(0, 262, 12))) + ' L260 22 Z"/>'
           '<path d="M-90 -42 Q-100 -44 -100 -30 L-100 46 Q-100 60 -86 58 L-4 50 L-4 -36 Z"/>'
           '</g>')
    hammer = ('<g transform="translate(930 190) rotate(16)">'
              '<rect x="-13" y="-10" width="26" height="240" rx="12"/>'
              '<path d="M-76 -42 H54 Q88 -46 104 -70 Q104 -18 54 4 H-76 Q-84 4 -84 -6 V-32 '
              'Q-84 -42 -76 -42 Z"/></g>')
    square = ('<g transform="translate(716 560) rotate(-10)">'
              '<path d="M0 0 L150 0 L0 150 Z M20 26 V108 L102 26 Z" fill-rule="evenodd"/></g>')
    pencil = ('<g transform="translate(240 520) rotate(-62)">'
              '<path d="M0 0 H150 L184 14 L150 28 H0 Z"/></g>')
    body.append(f'<g fill="{tone}" opacity="0.3">{saw}{hammer}{square}{pencil}</g>')
    # pegs the tools hang from
    for x, y in ((150, 300), (930, 190), (726, 566)):
        body.append(circle(x, y, 9, f' fill="#B89D74" opacity="0.6"'))
    # a blueprint pinned up, very pale
    body.append('<g transform="translate(96 1290) rotate(-4)" opacity="0.2">'
                '<rect width="260" height="190" fill="#4F86C6"/>'
                '<path d="M40 150 V60 H110 V100 H160 V40 H220 V150 Z" fill="none" '
                'stroke="#F2F8FF" stroke-width="6"/></g>')
    body.append(circle(226, 1296, 8, ' fill="#E2453B" opacity="0.35"'))
    # the bench at the foot, with sawdust on it
    body += [f'<rect y="{H - 150}" width="{W}" height="150" fill="#D9BE93" opacity="0.9"/>',
             f'<rect y="{H - 150}" width="{W}" height="10" fill="#EAD3AC"/>',
             f'<rect y="{H - 140}" width="{W}" height="6" fill="#C3A277" opacity="0.7"/>',
             f'<rect y="{H - 96}" width="{W}" height="96" fill="#CDAE82" opacity="0.7"/>']
    for x, y, s in ((120, H - 150, 1.2), (700, H - 150, 0.9), (960, H - 150, 0.7)):
        body.append(f'<g transform="translate({x} {y}) scale({s})" opacity="0.65">'
                    '<path d="M-110 0 C-80 -10 -50 -30 -10 -32 C30 -36 70 -20 110 0 Z" '
                    'fill="#E9CB9B"/></g>')
    for cx, cy, r, rot in ((80, H - 160, 11, 30), (150, H - 176, 13, 200),
                           (690, H - 166, 10, 90), (980, H - 162, 9, 270)):
        body.append(curl(cx, cy, r, 1.5, rot, "#C9A06C", 4))
    body.append(f'<rect width="{W}" height="{H}" fill="url(#vignette)"/>')
    return svg(W, H, "Home screen backdrop: a light workshop wall, low in contrast.",
               body, defs)


# ---------------------------------------------------------------- tutorial

GLOVE = "#FFFFFF"
GLOVE_INK = "#34384A"
GLOVE_SHADE = "#DDE1EC"
BLUE = "#2F6DB5"
BLUE_EDGE = "#1B4A86"
CHALK = "#F2F8FF"
GOLD = "#FFD45C"
GOLD_INK = "#A0621A"


def focus():
    """A glowing gold frame put round the control a tutorial step teaches; the middle is
    open so the control shows through. 9-slice, border 60."""
    outer = rrect(10, 10, 180, 180, 44)
    inner = rrect(26, 26, 148, 148, 32)
    body = [f'<g filter="url(#glow)" opacity="0.75">{_paint(outer, "none", GOLD, 16)}</g>',
            _paint(outer, "none", GOLD_INK, 14),
            _paint(outer, "none", GOLD, 8),
            _paint(inner, "none", "#FFF6CF", 3)]
    return svg(200, 200, "Tutorial focus frame round a control; 9-slice, border 60; open middle.",
               body, [soft_filter("glow", 6)])


def pointer():
    """A white glove pointing straight down; the fingertip is at (74, 196) of 160 x 200."""
    finger = rrect(55, 86, 38, 112, 19)
    fist = ('<path d="M36 40 Q36 18 60 16 L124 16 Q146 18 146 42 L146 92 Q146 122 116 124 '
            'L64 124 Q36 122 36 94 Z"/>')
    thumb = ('<path d="M40 60 Q14 64 14 86 Q16 106 40 104 Z"/>')
    body = [shadow(f'<g>{fist}{finger}{thumb}</g>', dy=5)]
    for shape in (thumb, fist):
        body.append(shape.replace("/>", f' fill="{GLOVE}" stroke="{GLOVE_INK}" '
                                         f'stroke-width="{OUTLINE}" stroke-linejoin="round"/>'))
    body.append(_paint(finger, GLOVE, GLOVE_INK))
    # curled fingers' creases, the cuff and a shine along the pointing finger
    body += [f'<path d="M96 100 Q104 112 100 124 M118 96 Q126 110 122 122" fill="none" '
             f'stroke="{GLOVE_INK}" stroke-width="4" stroke-linecap="round"/>',
             f'<path d="M44 30 H138" stroke="{GLOVE_SHADE}" stroke-width="10" stroke-linecap="round"/>',
             f'<path d="M40 20 Q90 6 142 20" fill="none" stroke="{GLOVE_INK}" stroke-width="4" '
             f'stroke-linecap="round"/>',
             f'<path d="M64 104 V176" stroke="{GLOVE_SHADE}" stroke-width="7" stroke-linecap="round"/>']
    return svg(160, 200, "Tutorial pointer: a white glove pointing down; fingertip at (74, 196).",
               body)


def _cell(x, y, s, fill, ink):
    return rrect(x, y, s, s, 8, f' fill="{fill}" stroke="{ink}" stroke-width="4"')


def _wood(x, y, s=52):
    return (_cell(x, y, s, WOOD, INK) +
            f'<path d="M{x + 8} {y + s * 0.35:.1f} Q{x + s / 2} {y + s * 0.28:.1f} {x + s - 8} '
            f'{y + s * 0.38:.1f} M{x + 10} {y + s * 0.68:.1f} Q{x + s / 2} {y + s * 0.6:.1f} '
            f'{x + s - 10} {y + s * 0.7:.1f}" fill="none" stroke="{WOOD_GRAIN}" stroke-width="3"/>')


def _blue(x, y, s=52):
    return (_cell(x, y, s, BLUE, BLUE_EDGE) +
            f'<path d="M{x + 10} {y + 10} H{x + s - 10}" stroke="{CHALK}" stroke-width="3" '
            f'opacity="0.6"/>')


def _worm(points, facing=1, r=24):
    """Three green balls, head last; the head gets an eye on its facing side."""
    out = []
    for i, (x, y) in enumerate(points):
        rr = r - (4 if i == 0 else 0)
        out.append(circle(x, y, rr, f' fill="{GREEN}" stroke="{GREEN_DARK}" stroke-width="5"'))
        out.append(f'<path d="M{x - rr * 0.5:.1f} {y - rr * 0.45:.1f} Q{x} {y - rr * 0.75:.1f} '
                   f'{x + rr * 0.5:.1f} {y - rr * 0.45:.1f}" fill="none" stroke="{GREEN_SHINE}" '
                   f'stroke-width="5" stroke-linecap="round"/>')
    hx, hy = points[-1]
    out += [circle(hx + facing * 8, hy - 4, 8, ' fill="#FFFFFF" stroke="#1E3A1C" stroke-width="3"'),
            circle(hx + facing * 10, hy - 4, 3.5, ' fill="#1E3A1C"')]
    return "".join(out)


def _arrow(x0, y0, x1, y1, colour=INK, width=8):
    a = math.atan2(y1 - y0, x1 - x0)
    h = 18
    p1 = (x1 - h * math.cos(a - 0.5), y1 - h * math.sin(a - 0.5))
    p2 = (x1 - h * math.cos(a + 0.5), y1 - h * math.sin(a + 0.5))
    return (f'<path d="M{fmt(x0)} {fmt(y0)} L{fmt(x1)} {fmt(y1)}" stroke="{colour}" '
            f'stroke-width="{width}" stroke-linecap="round"/>'
            f'<polygon points="{pts([(x1, y1), p1, p2])}" fill="{colour}" stroke="{colour}" '
            f'stroke-width="3" stroke-linejoin="round"/>')


def page(index):
    """One page of the welcome panel's picture book, 600 x 320: paper, a small scene of one
    rule of the game, and the four page dots with this page's filled."""
    W, H = 600, 320
    sheet = rrect(8, 6, W - 16, H - 16, 22)
    body = [shadow(sheet, dy=4), _paint(sheet, CARD, "none"),
            f'<path d="M30 40 H{W - 30}" stroke="{PAPER_SHADE}" stroke-width="3" opacity="0.7"/>',
            _paint(sheet, "none", "#A0714A", 5)]
    floor = 240
    body.append(f'<rect x="36" y="{floor}" width="{W - 72}" height="10" rx="5" fill="#B98A56"/>')
    s = 52
    if index == 0:
        # the worm bites into the block: one cell gone, a puff of sawdust
        for cx in range(3):
            for cy in range(3):
                if (cx, cy) != (0, 1):
                    body.append(_wood(250 + cx * s, floor - (cy + 1) * s, s))
        body.append(_worm([(110, floor - 1.5 * s), (165, floor - 1.5 * s), (222, floor - 1.5 * s)]))
        rng = random.Random(7)
        for _ in range(10):
            body.append(circle(rng.uniform(236, 300), rng.uniform(floor - 150, floor - 50),
                               rng.uniform(3, 6), f' fill="#E4BE88" stroke="#B9844E" stroke-width="1.5"'))
    elif index == 1:
        # what is left of the wood must equal the blueprint
        shape = [(0, 0), (1, 0), (2, 0), (0, 1), (2, 1), (2, 2)]
        for cx, cy in shape:
            body.append(_wood(80 + cx * s, floor - (cy + 1) * s, s))
        for cx, cy in shape:
            body.append(_blue(370 + cx * s, floor - (cy + 1) * s, s))
        body.append(f'<path d="M272 {floor - 86} H322 M272 {floor - 66} H322" stroke="{INK}" '
                    f'stroke-width="9" stroke-linecap="round"/>')
        body.append(circle(510, 62, 26, f' fill="{GREEN}" stroke="{GREEN_DARK}" stroke-width="5"'))
        body.append(f'<path d="M497 62 L507 73 L524 52" fill="none" stroke="#FFFFFF" '
                    f'stroke-width="7" stroke-linecap="round" stroke-linejoin="round"/>')
    elif index == 2:
        # nothing under it: the wood falls, and so does the worm
        for cx in range(2):
            body.append(_wood(120 + cx * s, floor - s, s))
        body.append(_wood(120, floor - 3 * s - 20, s))
        body.append(_wood(172, floor - 3 * s - 20, s))
        body.append(f'<g opacity="0.35">{_wood(120, floor - 4 * s - 4, s)}{_wood(172, floor - 4 * s - 4, s)}</g>')
        body.append(_arrow(146 + s / 2, floor - 2 * s - 12, 146 + s / 2, floor - s - 6, INK, 6))
        body.append(_worm([(390, 80), (440, 80), (490, 80)], 1, 22))
        for x in (390, 440, 490):
            body.append(f'<path d="M{x} 112 V140" stroke="{INK}" stroke-width="5" '
                        f'stroke-linecap="round" stroke-dasharray="2 10" opacity="0.6"/>')
        body.append(_arrow(440, 150, 440, floor - 30, INK, 6))
    else:
        # off the edge: the hand carries the worm back to the start
        for cx in range(2):
            for cy in range(2):
                body.append(_wood(330 + cx * s, floor - (cy + 1) * s, s))
        body.append(f'<path d="M520 150 C460 40 200 30 120 110" fill="none" stroke="{INK}" '
                    f'stroke-width="6" stroke-dasharray="4 14" stroke-linecap="round" opacity="0.7"/>')
        body.append(_arrow(150, 90, 122, 110, INK, 6))
        body.append(f'<g transform="translate(500 110) scale(0.55)">'
                    + _worm([(0, 80), (0, 130), (0, 180)], 1, 26) + '</g>')
        glove = ('<path d="M470 78 Q470 56 492 56 L534 56 Q552 58 552 80 L552 104 Q552 124 530 124 '
                 'L492 124 Q470 122 470 102 Z"/>')
        body.append(glove.replace("/>", f' fill="{GLOVE}" stroke="{GLOVE_INK}" stroke-width="5"/>'))
        body.append(f'<path d="M478 64 H546" stroke="{GLOVE_SHADE}" stroke-width="7" stroke-linecap="round"/>')
        body.append(_worm([(90, floor - 26), (140, floor - 26), (190, floor - 26)], 1, 22))
    for i in range(4):
        x = W / 2 + (i - 1.5) * 30
        fill = INK if i == index else "none"
        body.append(circle(x, H - 36, 8, f' fill="{fill}" stroke="{INK}" stroke-width="3"'))
    return svg(W, H, f"Tutorial picture book, page {index + 1} of 4.", body, [soft_filter()])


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
    "ui_star": star,
    "ui_panel": panel,
    "ui_card": card,
    "ui_slider_track": slider_track,
    "ui_slider_fill": slider_fill,
    "ui_slider_handle": slider_handle,
    "ui_toggle_off": lambda: toggle(False),
    "ui_toggle_on": lambda: toggle(True),
    "ui_plank": plank,
    "ui_smoke": smoke,
    "ui_logo": logo,
    "ui_ribbon": ribbon,
    "ui_backdrop": backdrop,
    "ui_sawdust": sawdust,
    "ui_focus": focus,
    "ui_pointer": pointer,
    "ui_page_0": lambda: page(0),
    "ui_page_1": lambda: page(1),
    "ui_page_2": lambda: page(2),
    "ui_page_3": lambda: page(3),
}


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    out_dir = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "..", "assets", "art")
    if not os.path.isdir(out_dir):
        print(f"make_ui.py: no such folder: {out_dir}", file=sys.stderr)
        return 2
    if not os.path.isfile(FONT):
        print(f"make_ui.py: the logo needs DejaVu Sans Bold at {FONT} "
              "(Debian: fonts-dejavu-core)", file=sys.stderr)
        return 2
    for name, make in PICTURES.items():
        text = make()
        with open(os.path.join(out_dir, name + ".svg"), "w", encoding="utf-8") as f:
            f.write(text)
    print(f"wrote {len(PICTURES)} pictures to {os.path.normpath(out_dir)}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
