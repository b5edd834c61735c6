#!/usr/bin/env python3
"""Renders every picture in assets/art with librsvg and lays out preview sheets.

Needs `rsvg-convert` (Debian: librsvg2-bin) and Pillow (Debian: python3-pil).
Writes to the output directory (default /tmp/artpreview):
  <name>.png      each picture on its own, at 2 px per design unit (capped)
  contact.png     every picture on a labelled sheet
  mock.png        a game screen put together from the pieces: a 5x5 wood block with
                  some cells eaten, its blueprint, the worm on the floor, the hand
  worm_poses.png  every three-cell worm shape, posed with the same rotation and
                  mirroring rules the game applies to head, body and tail
  hands.png       the hand's two states with their layers stacked, and mirrored
Exits non-zero if any picture fails to render or librsvg prints a warning.

Usage: preview.py [output_dir]
"""

import math
import os
import re
import subprocess
import sys

from PIL import Image, ImageDraw, ImageFont

HERE = os.path.dirname(os.path.abspath(__file__))
ART = os.path.normpath(os.path.join(HERE, "..", "..", "assets", "art"))
CELL = 128  # design units per grid cell

UP, DOWN, LEFT, RIGHT = 8, 4, 2, 1


def svg_size(path):
    """Width and height in design units, from the root element."""
    with open(path, encoding="utf-8") as f:
        head = f.read(600)
    w = re.search(r'\bwidth="([\d.]+)"', head)
    h = re.search(r'\bheight="([\d.]+)"', head)
    return float(w.group(1)), float(h.group(1))


def render(name, px_per_unit, out_dir, suffix=""):
    """Rasterizes assets/art/<name>.svg; returns the PIL image (RGBA)."""
    src = os.path.join(ART, name + ".svg")
    w, h = svg_size(src)
    dst = os.path.join(out_dir, f"{name}{suffix}.png")
    proc = subprocess.run(
        ["rsvg-convert", "-w", str(max(1, round(w * px_per_unit))),
         "-h", str(max(1, round(h * px_per_unit))), "-o", dst, src],
        capture_output=True, text=True)
    if proc.returncode != 0 or proc.stderr.strip():
        raise RuntimeError(f"{name}.svg: rsvg-convert failed: {proc.stderr.strip()}")
    return Image.open(dst).convert("RGBA")


class Pieces:
    """Pictures rendered once at a given cell size in pixels."""

    def __init__(self, out_dir, cell_px):
        self.out_dir = out_dir
        self.cell_px = cell_px
        self.cache = {}

    def get(self, name):
        if name not in self.cache:
            self.cache[name] = render(name, self.cell_px / CELL, self.out_dir,
                                      f"@{self.cell_px}")
        return self.cache[name]


def paste_centered(canvas, img, cx, cy):
    canvas.alpha_composite(img, (round(cx - img.width / 2), round(cy - img.height / 2)))


def transformed(img, sx, sy, angle_deg):
    """Local scale (sx, sy) then a counter-clockwise turn, like a scene node's TRS."""
    if sx < 0:
        img = img.transpose(Image.FLIP_LEFT_RIGHT)
    if sy < 0:
        img = img.transpose(Image.FLIP_TOP_BOTTOM)
    if angle_deg % 360:
        img = img.rotate(angle_deg, resample=Image.BICUBIC, expand=True)
    return img


def font(size):
    for path in ("/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf",
                 "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"):
        if os.path.exists(path):
            return ImageFont.truetype(path, size)
    return ImageFont.load_default()


# ---------------------------------------------------------------- boards

def neighbour_mask(cells, x, y):
    """Grid y grows upwards."""
    return (UP * ((x, y + 1) in cells) + DOWN * ((x, y - 1) in cells)
            + LEFT * ((x - 1, y) in cells) + RIGHT * ((x + 1, y) in cells))


def draw_board(canvas, pieces, cells, fill, edge, to_px):
    """Fill pictures first, then every outline picture on top (as two layers)."""
    for (x, y) in cells:
        cx, cy = to_px(x, y)
        paste_centered(canvas, pieces.get(fill), cx, cy)
    for (x, y) in cells:
        cx, cy = to_px(x, y)
        paste_centered(canvas, pieces.get(f"{edge}_{neighbour_mask(cells, x, y):02d}"), cx, cy)


# ---------------------------------------------------------------- worm

def worm_pose(tail, body, head, dx):
    """Picture, local scale and turn of each piece for cells in grid coordinates
    (y up), following the game's presentation rules: the head turns to the
    travel direction and is mirrored when facing left; the body picks one of six
    pictures and a scale; the tail turns towards the body and is mirrored
    vertically when facing left."""
    dy = (head[1] > body[1]) - (head[1] < body[1])
    # head
    z = 0 if dy == 0 else dy * (90 if dx > 0 else -90)
    head_pose = ("worm_head", dx, 1, z)
    # body
    s = 1 if dy == 0 else dy
    scale = (dx, s)
    if head[1] > body[1]:
        pic = 4 if tail[1] == body[1] else 1
    elif head[1] < body[1]:
        if tail[1] == body[1]:
            pic, scale = 2, (dx, 1)
        else:
            pic, scale = 1, (-dx, s)  # the y pulse ends on the flipped y scale
    else:
        if tail[0] == body[0]:
            pic = 3 if body[1] > tail[1] else 5
        else:
            pic = 0
    body_pose = (f"worm_body_{pic}", scale[0], scale[1], 0)
    # tail: its right-hand axis points from the tail towards the body
    ang = math.degrees(math.atan2(body[1] - tail[1], body[0] - tail[0]))
    ang = round(ang) % 360
    tail_pose = ("worm_tail", 1, dx if ang else 1, ang)
    return head_pose, body_pose, tail_pose


def draw_worm(canvas, pieces, tail, body, head, dx, to_px, strip=True):
    poses = worm_pose(tail, body, head, dx)
    centres = [to_px(*tail), to_px(*body), to_px(*head)]
    if strip:
        tex = pieces.get("worm_strip")
        for a, b in ((0, 1), (1, 2)):
            draw_strip(canvas, tex, centres[a], centres[b], dx)
    for (name, sx, sy, ang), (cx, cy) in zip((poses[2], poses[1], poses[0]),
                                             (centres[0], centres[1], centres[2])):
        paste_centered(canvas, transformed(pieces.get(name), sx, sy, ang), cx, cy)


def draw_strip(canvas, tex, p0, p1, flip):
    """The connecting strip between two piece centres (a textured line)."""
    length = round(math.dist(p0, p1))
    if length == 0:
        return
    tile = tex
    band = Image.new("RGBA", (length, tile.height))
    for x in range(0, length, tile.width):
        band.alpha_composite(tile, (x, 0))
    if flip < 0:
        band = band.transpose(Image.FLIP_TOP_BOTTOM)
    ang = -math.degrees(math.atan2(p1[1] - p0[1], p1[0] - p0[0]))
    band = band.rotate(ang, resample=Image.BICUBIC, expand=True)
    paste_centered(canvas, band, (p0[0] + p1[0]) / 2, (p0[1] + p1[1]) / 2)


# ---------------------------------------------------------------- sheets

def all_names():
    return sorted(f[:-4] for f in os.listdir(ART) if f.endswith(".svg"))


def contact_sheet(out_dir, names):
    tile, label_h, cols = 176, 22, 8
    rows = math.ceil(len(names) / cols)
    sheet = Image.new("RGBA", (cols * tile, rows * (tile + label_h)), (64, 70, 78, 255))
    draw = ImageDraw.Draw(sheet)
    f = font(12)
    for i, name in enumerate(names):
        x0, y0 = (i % cols) * tile, (i // cols) * (tile + label_h)
        # checker behind each picture so transparency shows
        for cy in range(0, tile, 16):
            for cx in range(0, tile, 16):
                shade = 92 if (cx // 16 + cy // 16) % 2 else 108
                draw.rectangle([x0 + cx, y0 + cy, x0 + cx + 15, y0 + cy + 15],
                               fill=(shade, shade + 4, shade + 10, 255))
        w, h = svg_size(os.path.join(ART, name + ".svg"))
        img = render(name, min(2.0, (tile - 16) / max(w, h)), out_dir, "@sheet")
        paste_centered(sheet, img, x0 + tile / 2, y0 + tile / 2)
        draw.text((x0 + 6, y0 + tile + 3), name, fill=(235, 238, 242, 255), font=f)
    sheet.save(os.path.join(out_dir, "contact.png"))


def mock(out_dir):
    W, H = 1080, 1920
    S = 88                      # pixels per cell on a 1080-wide screen
    canvas = render("background", W / 1080, out_dir, "@screen")
    pieces = Pieces(out_dir, S)
    left = (W - 12 * S) // 2    # play columns -3 .. 8
    floor_top = 1480            # top of row 0

    def to_px(x, y):            # centre of grid cell (x, y), y up
        return left + (x + 3) * S + S / 2, floor_top - (y - 0.5) * S + S

    # floor under the whole play width
    floor = pieces.get("floor")
    for c in range(-4, 10):
        cx, cy = to_px(c, 0)
        paste_centered(canvas, floor, cx, cy)

    # wood: 5x5 with a tunnel and a few bites
    eaten = {(1, 3), (2, 3), (3, 3), (3, 4), (1, 5), (4, 5), (5, 5), (5, 2)}
    wood = {(x, y) for x in range(1, 6) for y in range(1, 6)} - eaten
    draw_board(canvas, pieces, wood, "wood_fill", "wood_edge", to_px)

    # the worm on the floor, left of the block, head about to bite
    draw_worm(canvas, pieces, (-2, 1), (-1, 1), (0, 1), 1, to_px)
    chip = Pieces(out_dir, S).get("particle")
    for i, (ox, oy, r) in enumerate(((-8, -30, 0), (14, -46, 40), (26, -14, 75), (6, 20, 120))):
        cx, cy = to_px(1, 1)
        paste_centered(canvas, chip.rotate(r, expand=True), cx - S / 2 + ox, cy + oy)

    # blueprint board, smaller, above the wood
    bp_cells = {(1, 1), (2, 1), (3, 1), (4, 1), (5, 1), (1, 2), (2, 2), (4, 2), (5, 2),
                (1, 3), (5, 3), (1, 4), (5, 4), (1, 5), (2, 5), (5, 5)}
    BS = 72
    bp = Pieces(out_dir, BS)
    bx, by = (W - 5 * BS) / 2, 330

    def bp_px(x, y):
        return bx + (x - 0.5) * BS, by + (5.5 - y) * BS

    draw_board(canvas, bp, bp_cells, "blueprint_cell", "blueprint_edge", bp_px)

    # the hand carrying the worm back, upper left; the open hand at rest, upper right
    hp = Pieces(out_dir, S)
    for name in ("hand_carry", "hand_worm", "hand_finger_carry"):
        paste_centered(canvas, hp.get(name), 200, 1000)
    rest = [transformed(hp.get(n), -1, 1, 0) for n in ("hand_open", "hand_finger")]
    for img in rest:
        paste_centered(canvas, img, 900, 1000)

    # completion marks along the top
    ap = Pieces(out_dir, 96)
    for i in range(5):
        paste_centered(canvas, ap.get("apple" if i < 3 else "apple_empty"), 300 + i * 120, 150)

    canvas.save(os.path.join(out_dir, "mock.png"))


def worm_poses(out_dir):
    S = 64
    pieces = Pieces(out_dir, S)
    cases = []
    dirs = [(1, 0), (-1, 0), (0, 1), (0, -1)]
    for hd in dirs:
        for td in dirs:
            if hd == td:
                continue
            head, tail = hd, td
            if hd[0] != 0:
                facings = [hd[0]]             # a horizontal move sets the facing
            elif td[0] != 0:
                facings = [-td[0]]            # came from the tail's side
            else:
                facings = [1, -1]             # straight vertical: either facing
            for dx in facings:
                cases.append((tail, head, dx))
    cols = 8
    tile = 3 * S + 24
    rows = math.ceil(len(cases) / cols)
    sheet = Image.new("RGBA", (cols * tile, rows * (tile + 20)), (233, 222, 200, 255))
    draw = ImageDraw.Draw(sheet)
    f = font(11)
    for i, (tail, head, dx) in enumerate(cases):
        x0, y0 = (i % cols) * tile + 12, (i // cols) * (tile + 20) + 12
        for k in range(4):
            draw.line([x0 + k * S, y0, x0 + k * S, y0 + 3 * S], fill=(210, 196, 170, 255))
            draw.line([x0, y0 + k * S, x0 + 3 * S, y0 + k * S], fill=(210, 196, 170, 255))

        def to_px(x, y, x0=x0, y0=y0):
            return x0 + (x + 1.5) * S, y0 + (1.5 - y) * S

        draw_worm(sheet, pieces, tail, (0, 0), head, dx, to_px)
        body = worm_pose(tail, (0, 0), head, dx)[1]
        draw.text((x0, y0 + 3 * S + 2), f"{body[0][5:]} face {'R' if dx > 0 else 'L'}",
                  fill=(80, 60, 40, 255), font=f)
    sheet.save(os.path.join(out_dir, "worm_poses.png"))


def hands(out_dir):
    S = 96
    pieces = Pieces(out_dir, S)
    states = [("hand_open", "hand_finger"), ("hand_carry", "hand_worm", "hand_finger_carry")]
    size = pieces.get("hand_open").width
    sheet = Image.new("RGBA", (size * 4, size), (233, 222, 200, 255))
    for i, (layers, sx) in enumerate(((states[0], 1), (states[1], 1), (states[1], -1),
                                      (("hand_finger",), 1))):
        for name in layers:
            img = transformed(pieces.get(name), sx, 1, 0)
            paste_centered(sheet, img, size * i + size / 2, size / 2)
        d = ImageDraw.Draw(sheet)
        c = (size * i + size / 2, size / 2)
        d.line([c[0] - 6, c[1], c[0] + 6, c[1]], fill=(200, 40, 40, 255))
        d.line([c[0], c[1] - 6, c[0], c[1] + 6], fill=(200, 40, 40, 255))
    sheet.save(os.path.join(out_dir, "hands.png"))


def main():
    out_dir = sys.argv[1] if len(sys.argv) > 1 else "/tmp/artpreview"
    os.makedirs(out_dir, exist_ok=True)
    names = all_names()
    failed = []
    for name in names:
        try:
            render(name, 2.0 if max(svg_size(os.path.join(ART, name + ".svg"))) <= 512 else 0.5,
                   out_dir)
        except RuntimeError as e:
            failed.append(str(e))
    if failed:
        print("\n".join(failed), file=sys.stderr)
        return 1
    contact_sheet(out_dir, names)
    mock(out_dir)
    worm_poses(out_dir)
    hands(out_dir)
    print(f"rendered {len(names)} pictures without warnings; sheets in {out_dir}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
