#!/usr/bin/env python3
"""Writes the 16 wood and 16 blueprint outline pictures, one per neighbour mask.

mask = 8*up + 4*down + 2*left + 1*right, where a bit is set when the cell has a
neighbour of its own layer on that side. A side without a neighbour gets a border,
a side with one gets nothing, so a group of cells reads as one shape.

The border lies just OUTSIDE the cell, in a margin round the 128-unit cell, which
is what lets concave corners close up without knowing the diagonal neighbours: the
borders of the two cells that meet there overlap. Outer corners (two adjacent sides
without neighbours) are rounded. The pictures are therefore drawn above all the
fills of their board, centred on the cell at (CELL + 2*MARGIN) / CELL cells.

Usage: make_edges.py [output_dir]   (default: assets/art next to this tool)
"""

import os
import sys

CELL = 128
BORDER = 8           # width of the border line, drawn outside the cell
OUTER_R = 24         # radius of the border's outer edge at an outer corner
INNER_R = OUTER_R - BORDER
MARGIN = 16          # canvas margin round the cell (an eighth of it): border and line ends
HAIR = 1             # a border runs on this far past a side with a neighbour, so the borders
                     # of two cells overlap there instead of meeting in a lighter seam

UP, DOWN, LEFT, RIGHT = 8, 4, 2, 1

# border: colour of the line outside the cell.
# bevel: strips just inside the cell along open sides: (side, depth, colour, opacity).
# inner_line: a line parallel to open sides inside the cell: (colour, width, inset).
STYLES = {
    "wood_edge": {
        "border": "#5A3216",
        "bevel": [
            ("down", 9, "#9A5F2C", 0.55),
            ("right", 6, "#9A5F2C", 0.35),
            ("up", 6, "#EDBB80", 0.9),
            ("left", 4, "#EDBB80", 0.55),
        ],
    },
    "blueprint_edge": {
        "border": "#1B4A86",
        "bevel": [],
        "inner_line": ("#F2F8FF", 4.0, 8.0),
    },
}


def fmt(v):
    s = f"{v:.2f}".rstrip("0").rstrip(".")
    return "0" if s == "-0" else s


def rounded_rect(x0, y0, x1, y1, r_tl, r_tr, r_br, r_bl):
    """Closed clockwise path of a rectangle with a radius per corner (0 = square)."""
    d = [f"M{fmt(x0 + r_tl)} {fmt(y0)}", f"H{fmt(x1 - r_tr)}"]
    if r_tr:
        d.append(f"A{fmt(r_tr)} {fmt(r_tr)} 0 0 1 {fmt(x1)} {fmt(y0 + r_tr)}")
    d.append(f"V{fmt(y1 - r_br)}")
    if r_br:
        d.append(f"A{fmt(r_br)} {fmt(r_br)} 0 0 1 {fmt(x1 - r_br)} {fmt(y1)}")
    d.append(f"H{fmt(x0 + r_bl)}")
    if r_bl:
        d.append(f"A{fmt(r_bl)} {fmt(r_bl)} 0 0 1 {fmt(x0)} {fmt(y1 - r_bl)}")
    d.append(f"V{fmt(y0 + r_tl)}")
    if r_tl:
        d.append(f"A{fmt(r_tl)} {fmt(r_tl)} 0 0 1 {fmt(x0 + r_tl)} {fmt(y0)}")
    d.append("Z")
    return " ".join(d)


def open_sides(mask):
    return {
        "up": not mask & UP,
        "down": not mask & DOWN,
        "left": not mask & LEFT,
        "right": not mask & RIGHT,
    }


def outer_corners(o):
    return {
        "tl": o["up"] and o["left"],
        "tr": o["up"] and o["right"],
        "br": o["down"] and o["right"],
        "bl": o["down"] and o["left"],
    }


def cell_shape(o, c, inset=None):
    """The cell square with its outer corners rounded; `inset` moves one side inwards."""
    inset = inset or {}
    r = {k: (INNER_R if v else 0) for k, v in c.items()}
    return rounded_rect(inset.get("left", 0), inset.get("up", 0),
                        CELL - inset.get("right", 0), CELL - inset.get("down", 0),
                        r["tl"], r["tr"], r["br"], r["bl"])


def picture(style, mask):
    o = open_sides(mask)
    c = outer_corners(o)
    size = CELL + 2 * MARGIN
    parts = [
        f'<svg xmlns="http://www.w3.org/2000/svg" width="{size}" height="{size}" '
        f'viewBox="{-MARGIN} {-MARGIN} {size} {size}">',
        f"  <!-- neighbour mask {mask}: up={'no' if o['up'] else 'yes'}, "
        f"down={'no' if o['down'] else 'yes'}, left={'no' if o['left'] else 'yes'}, "
        f"right={'no' if o['right'] else 'yes'}. The cell is 0..{CELL}; "
        f"the margin holds the border. -->",
    ]
    if any(o.values()):
        inner = cell_shape(o, c)
        for side, depth, colour, opacity in style["bevel"]:
            if o[side]:
                strip = inner + " " + cell_shape(o, c, {side: depth})
                parts.append(f'  <path fill="{colour}" fill-opacity="{opacity}" '
                             f'fill-rule="evenodd" d="{strip}"/>')
        if "inner_line" in style:
            parts.append(inner_line(o, c, *style["inner_line"]))
        ro = {k: (OUTER_R if v else 0) for k, v in c.items()}
        outer = rounded_rect(
            -BORDER if o["left"] else -HAIR, -BORDER if o["up"] else -HAIR,
            CELL + (BORDER if o["right"] else HAIR), CELL + (BORDER if o["down"] else HAIR),
            ro["tl"], ro["tr"], ro["br"], ro["bl"])
        hole = cell_shape(o, c, {side: -HAIR for side, is_open in o.items() if not is_open})
        parts.append(f'  <path fill="{style["border"]}" fill-rule="evenodd" '
                     f'd="{outer} {hole}"/>')
    parts.append("</svg>")
    return "\n".join(parts) + "\n"


def inner_line(o, c, colour, width, inset):
    """A line `inset` units inside each open side.

    Round an outer corner it turns on an arc concentric with the border. Where the
    side goes on into a neighbour it runs on past the cell edge into the margin by
    inset + width/2: on a straight edge that lies on the neighbour's own line, and
    at a concave corner it is exactly the piece that closes the corner (the two
    cells meeting there each bring one half). The colour must be opaque."""
    assert MARGIN >= inset + width / 2
    r = max(INNER_R - inset, 0.0)
    ext = inset + width / 2
    lo, hi = inset, CELL - inset
    segs = []
    # walk clockwise: top, right, bottom, left; each side from its first corner to
    # its second, t running along the side
    runs = {
        "up":    ((lambda t: (t, lo)), "tl", "tr"),
        "right": ((lambda t: (hi, t)), "tr", "br"),
        "down":  ((lambda t: (CELL - t, hi)), "br", "bl"),
        "left":  ((lambda t: (lo, CELL - t)), "bl", "tl"),
    }
    for side, (point, c0, c1) in runs.items():
        if not o[side]:
            continue
        t0 = lo + r if c[c0] else -ext
        t1 = hi - r if c[c1] else CELL + ext
        (x0, y0), (x1, y1) = point(t0), point(t1)
        segs.append(f"M{fmt(x0)} {fmt(y0)} L{fmt(x1)} {fmt(y1)}")
        if c[c1] and r > 0:
            # the corner arc to the next side's run, clockwise
            nxt = {"up": (hi, lo + r), "right": (hi - r, hi),
                   "down": (lo, hi - r), "left": (lo + r, lo)}[side]
            segs.append(f"A{fmt(r)} {fmt(r)} 0 0 1 {fmt(nxt[0])} {fmt(nxt[1])}")
    return (f'  <path fill="none" stroke="{colour}" stroke-width="{fmt(width)}" '
            f'stroke-linecap="butt" d="{" ".join(segs)}"/>')


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "..", "assets", "art")
    os.makedirs(out, exist_ok=True)
    for name, style in STYLES.items():
        for mask in range(16):
            path = os.path.join(out, f"{name}_{mask:02d}.svg")
            with open(path, "w", encoding="utf-8") as f:
                f.write(picture(style, mask))
    print(f"wrote 32 outline pictures to {os.path.normpath(out)}")


if __name__ == "__main__":
    main()
