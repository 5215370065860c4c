#!/usr/bin/env python3
"""Draws the screens' pictures and the program's icon (standard library only).

  start_background.png   491 x 448, the Earth seen from space (earth.py)
  icon.png, icon.ico     32 x 32, 16 colours: an exam sheet with a tick
  arrow_up.png           49 x 121, a blue arrow on yellow, for the scroll-up button
  arrow_down.png         49 x 121, the same arrow pointing down
  exit_cross.png         25 x 33, a dark blue diagonal cross on red, for the exit button
  word_document.png      41 x 41, a written sheet and a pen, for the document button
  desktop_icon           the launcher's icon for the desktop: quorvane.svg and quorvane-N.png for
                         N = 48, 64, 128 and 256, the exam sheet with a tick in full colour

Usage: python3 tools/assets/make_pictures.py [--out FOLDER] [--icon-out FOLDER] [--only NAME ...]
The default folder is src/screens/pictures, and packaging/icons for the desktop icon. The
background takes about half a minute, the desktop icon about as long.
"""

import argparse
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
REPO = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, HERE)

from raster import (Canvas, capsule, circle, clamp01, inset_polygon, mix, polygon, rect, rgb,  # noqa: E402
                    union, write_ico_4bit)

# The 16 colours of the classic Windows palette.
PALETTE16 = [
    (0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0), (0, 0, 128), (128, 0, 128), (0, 128, 128),
    (192, 192, 192), (128, 128, 128), (255, 0, 0), (0, 255, 0), (255, 255, 0), (0, 0, 255),
    (255, 0, 255), (0, 255, 255), (255, 255, 255),
]
BLACK, MAROON, GREEN, OLIVE, NAVY, PURPLE, TEAL, SILVER, GREY, RED, LIME, YELLOW, BLUE, FUCHSIA, AQUA, WHITE = range(16)


def icon(folder):
    """A 32 x 32 exam sheet with answer boxes and a red tick, drawn pixel by pixel in 16 colours."""
    size = 32
    grid = [[None] * size for _ in range(size)]

    def paint(shape, index):
        for y in range(size):
            for x in range(size):
                if shape(x + 0.5, y + 0.5):
                    grid[y][x] = index

    sheet = polygon([(5, 2), (20, 2), (26, 8), (26, 30), (5, 30)])
    paint(sheet, BLACK)
    paint(polygon([(6, 3), (19.6, 3), (25, 8.4), (25, 29), (6, 29)]), WHITE)
    paint(polygon([(19, 2), (19, 9), (26, 9), (26, 8), (20, 2)]), BLACK)  # folded corner
    paint(polygon([(20, 3.4), (20, 8), (24.6, 8)]), SILVER)
    paint(rect(8, 5, 16, 7), NAVY)  # heading
    for row, length in zip((10, 15, 20), (10, 8, 9)):
        paint(rect(8, row, 11, row + 3), GREY)  # answer box
        paint(rect(9, row + 1, 10, row + 2), RED if row == 15 else WHITE)
        paint(rect(13, row + 1, 13 + length, row + 2), GREY)
    tick = [(12.0, 22.5), (16.5, 27.0), (29.0, 13.0)]
    paint(union(capsule(*tick[0], *tick[1], 2.9), capsule(*tick[1], *tick[2], 2.9)), BLACK)
    paint(union(capsule(*tick[0], *tick[1], 1.75), capsule(*tick[1], *tick[2], 1.75)), RED)

    canvas = Canvas(size, size)
    for y in range(size):
        for x in range(size):
            if grid[y][x] is not None:
                r, g, b = PALETTE16[grid[y][x]]
                canvas.px[y * size + x] = [r / 255, g / 255, b / 255, 1.0]
    canvas.save_png(os.path.join(folder, "icon.png"))
    opaque = [[grid[y][x] is not None for x in range(size)] for y in range(size)]
    indices = [[grid[y][x] or 0 for x in range(size)] for y in range(size)]
    write_ico_4bit(os.path.join(folder, "icon.ico"), size, size, PALETTE16, indices, opaque)


def arrows(folder):
    """A blue arrow on a yellow ground, 49 x 121, pointing up, and its mirror pointing down."""
    w, h = 49, 121
    up = [(24.5, 8.0), (45.0, 50.0), (33.0, 50.0), (33.0, 113.0), (16.0, 113.0), (16.0, 50.0), (4.0, 50.0)]
    outline = rgb(0, 0, 110)
    light, dark = rgb(70, 140, 255), rgb(0, 40, 200)

    def body(x, y):
        # Lit from the left: lighter on the left side, deeper blue on the right.
        return mix(light, dark, clamp01((x - 8.0) / 34.0))

    for name, points in (("arrow_up.png", up), ("arrow_down.png", [(x, h - y) for x, y in up])):
        canvas = Canvas(w, h, rgb(255, 236, 0))
        canvas.fill(lambda x, y: True, rgb(255, 255, 90), (0, 0, w, 1))  # a lit top edge
        canvas.fill(lambda x, y: True, rgb(205, 170, 0), (0, h - 1, w, h))
        canvas.fill(polygon(points), outline)
        canvas.fill(inset_polygon(points, 1.8), body)
        canvas.save_png(os.path.join(folder, name), alpha=False)


def exit_cross(folder):
    """A dark blue diagonal cross on red, 25 x 33."""
    w, h = 25, 33
    canvas = Canvas(w, h, rgb(255, 0, 0))
    a, b = (5.0, 6.5), (20.0, 26.5)
    c, d = (20.0, 6.5), (5.0, 26.5)
    canvas.fill(union(capsule(*a, *b, 3.2), capsule(*c, *d, 3.2)), rgb(0, 0, 110))
    canvas.save_png(os.path.join(folder, "exit_cross.png"), alpha=False)


def word_document(folder):
    """A written sheet with a folded corner and a pen lying across it, 41 x 41, transparent ground."""
    s = 41
    canvas = Canvas(s, s)
    sheet = [(6.0, 2.5), (25.0, 2.5), (32.5, 10.0), (32.5, 38.5), (6.0, 38.5)]
    canvas.fill(polygon([(x + 1.2, y + 1.2) for x, y in sheet]), rgb(0, 0, 0, 70))  # shadow
    canvas.fill(polygon(sheet), rgb(80, 86, 110))
    canvas.fill(inset_polygon(sheet, 1.0), rgb(255, 255, 255))
    fold = [(25.0, 2.5), (25.0, 10.0), (32.5, 10.0)]
    canvas.fill(polygon(fold), rgb(80, 86, 110))
    canvas.fill(inset_polygon(fold, 0.9), rgb(214, 220, 232))
    # Text: a heading, then lines of different lengths.
    canvas.fill(rect(9.5, 6.0, 20.0, 8.2), rgb(30, 60, 160))
    for y, x1 in ((12.5, 29.0), (16.5, 27.0), (20.5, 29.0), (24.5, 22.0), (28.5, 28.0), (32.5, 18.0)):
        canvas.fill(rect(9.5, y, x1, y + 1.4), rgb(110, 125, 160))
    # The pen: body, metal ferrule, nib, lying from the lower left upward to the right.
    tip, nib_base, ferrule_end, top = (15.0, 36.0), (19.5, 31.5), (22.5, 28.5), (38.0, 13.0)
    canvas.fill(capsule(*ferrule_end, *top, 3.6), rgb(60, 20, 10))
    canvas.fill(capsule(*ferrule_end, *top, 2.6),
                lambda x, y: mix(rgb(250, 170, 60), rgb(200, 90, 10), clamp01((x + y - 44.0) / 8.0)))
    canvas.fill(capsule(34.0, 17.0, 38.0, 13.0, 2.6), rgb(120, 40, 15))  # the cap end
    canvas.fill(capsule(*nib_base, *ferrule_end, 3.0), rgb(70, 70, 80))
    canvas.fill(capsule(*nib_base, *ferrule_end, 2.1), rgb(200, 204, 214))
    nib = [tip, (17.6, 29.4), (21.6, 33.4)]
    canvas.fill(polygon(nib), rgb(40, 40, 50))
    canvas.fill(circle(15.6, 35.4, 0.9), rgb(20, 20, 30))
    canvas.save_png(os.path.join(folder, "word_document.png"))


def start_background(folder):
    import earth

    earth.draw_start_background(os.path.join(folder, "start_background.png"))


def inset_points(points, width):
    """The corners of a convex polygon, listed clockwise on screen, moved width inward."""
    n = len(points)
    lines = []
    for i in range(n):
        (ax, ay), (bx, by) = points[i], points[(i + 1) % n]
        length = ((bx - ax) ** 2 + (by - ay) ** 2) ** 0.5
        nx, ny = -(by - ay) / length, (bx - ax) / length  # inward for a clockwise outline
        lines.append(((ax + nx * width, ay + ny * width), (bx - ax, by - ay)))
    corners = []
    for i in range(n):
        (px, py), (dx, dy) = lines[i - 1]
        (qx, qy), (ex, ey) = lines[i]
        t = ((qx - px) * ey - (qy - py) * ex) / (dx * ey - dy * ex)
        corners.append((px + t * dx, py + t * dy))
    return corners


def desktop_icon_shapes():
    """The desktop icon on a 32-unit square, back to front: ("polygon", points, colour) and
    ("line", points, half width, colour), a line with round ends and joins."""
    outline, paper, fold, ink, box, mark = ((51, 65, 92), (255, 255, 255), (214, 220, 232),
                                            (30, 60, 160), (110, 125, 160), (220, 30, 30))
    sheet = [(5.0, 2.0), (20.0, 2.0), (27.0, 9.0), (27.0, 30.0), (5.0, 30.0)]
    corner = [(20.0, 2.0), (27.0, 9.0), (20.0, 9.0)]
    shapes = [
        ("polygon", [(x + 0.8, y + 0.8) for x, y in sheet], (0, 0, 0, 60)),
        ("polygon", sheet, outline),
        ("polygon", inset_points(sheet, 0.9), paper),
        ("polygon", corner, outline),
        ("polygon", inset_points(corner, 0.8), fold),
        ("polygon", [(8.0, 5.0), (17.0, 5.0), (17.0, 7.2), (8.0, 7.2)], ink),
    ]
    for row, length, chosen in ((11.0, 10.0, False), (16.0, 8.0, True), (21.0, 9.0, False)):
        square = [(8.0, row), (11.0, row), (11.0, row + 3.0), (8.0, row + 3.0)]
        shapes.append(("polygon", square, box))
        shapes.append(("polygon", inset_points(square, 0.7), mark if chosen else paper))
        shapes.append(("polygon", [(13.0, row + 1.0), (13.0 + length, row + 1.0),
                                   (13.0 + length, row + 2.0), (13.0, row + 2.0)], box))
    tick = [(12.0, 23.5), (16.5, 28.0), (29.0, 14.0)]
    shapes.append(("line", tick, 2.9, (90, 10, 10)))
    shapes.append(("line", tick, 1.9, mark))
    return shapes


def desktop_icon(folder):
    """The launcher's icon: one drawing written as SVG and rasterised at the theme's sizes."""
    shapes = desktop_icon_shapes()

    def colour_attributes(c):
        text = 'fill="#%02x%02x%02x"' % c[:3]
        return text + (' fill-opacity="%.3f"' % (c[3] / 255) if len(c) == 4 else "")

    svg = ['<svg xmlns="http://www.w3.org/2000/svg" width="256" height="256" viewBox="0 0 32 32">']
    for shape in shapes:
        if shape[0] == "polygon":
            points = " ".join("%.3f,%.3f" % p for p in shape[1])
            svg.append('  <polygon points="%s" %s/>' % (points, colour_attributes(shape[2])))
        else:
            points = " ".join("%.3f,%.3f" % p for p in shape[1])
            svg.append('  <polyline points="%s" fill="none" stroke="#%02x%02x%02x" stroke-width="%.3f" '
                       'stroke-linecap="round" stroke-linejoin="round"/>'
                       % ((points,) + tuple(shape[3][:3]) + (2 * shape[2],)))
    svg.append("</svg>")
    with open(os.path.join(folder, "quorvane.svg"), "w", encoding="utf-8") as f:
        f.write("\n".join(svg) + "\n")

    for size in (48, 64, 128, 256):
        k = size / 32.0
        canvas = Canvas(size, size)
        for shape in shapes:
            if shape[0] == "polygon":
                points = [(x * k, y * k) for x, y in shape[1]]
                inside, reach, colour = polygon(points), 0.0, shape[2]
            else:
                points = [(x * k, y * k) for x, y in shape[1]]
                reach, colour = shape[2] * k, shape[3]
                inside = union(*(capsule(*points[i], *points[i + 1], reach)
                                 for i in range(len(points) - 1)))
            xs, ys = [x for x, _ in points], [y for _, y in points]
            bbox = (min(xs) - reach - 1, min(ys) - reach - 1, max(xs) + reach + 1, max(ys) + reach + 1)
            canvas.fill(inside, rgb(*colour), bbox)
        canvas.save_png(os.path.join(folder, "quorvane-%d.png" % size))


PICTURES = {
    "icon": icon,
    "arrows": arrows,
    "exit_cross": exit_cross,
    "word_document": word_document,
    "start_background": start_background,
    "desktop_icon": desktop_icon,
}


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--out", default=os.path.join(REPO, "src", "screens", "pictures"))
    parser.add_argument("--icon-out", default=os.path.join(REPO, "packaging", "icons"))
    parser.add_argument("--only", nargs="*", choices=sorted(PICTURES), help="draw only these")
    args = parser.parse_args()
    for name in args.only or PICTURES:
        out = args.icon_out if name == "desktop_icon" else args.out
        os.makedirs(out, exist_ok=True)
        PICTURES[name](out)
        print("drew", name)


if __name__ == "__main__":
    main()
