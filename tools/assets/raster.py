"""A small rasteriser and PNG / ICO writer for the picture generator (standard library only).

Coordinates are floats in pixels; pixel (x, y) covers the square [x, x + 1) x [y, y + 1).
Shapes are predicates inside(x, y); they are filled with supersampling for anti-aliasing.
"""

import math
import struct
import zlib


def clamp01(v):
    return 0.0 if v < 0.0 else 1.0 if v > 1.0 else v


def smoothstep(e0, e1, v):
    t = clamp01((v - e0) / (e1 - e0))
    return t * t * (3.0 - 2.0 * t)


def mix(a, b, t):
    return tuple(x + (y - x) * t for x, y in zip(a, b))


def rgb(r, g, b, a=255):
    """A colour from 0..255 components, as 0..1 floats."""
    return (r / 255.0, g / 255.0, b / 255.0, a / 255.0)


class Canvas:
    """RGBA pixels as floats 0..1, straight (not premultiplied) alpha."""

    def __init__(self, width, height, background=(0.0, 0.0, 0.0, 0.0)):
        self.width = width
        self.height = height
        self.px = [list(background) for _ in range(width * height)]

    def blend(self, x, y, color, cover=1.0):
        """Composites color over pixel (x, y) with the given coverage."""
        a = color[3] * cover
        if a <= 0.0:
            return
        p = self.px[y * self.width + x]
        below = p[3] * (1.0 - a)
        out = a + below
        for i in range(3):
            p[i] = (color[i] * a + p[i] * below) / out
        p[3] = out

    def fill(self, inside, color, bbox=None, samples=4):
        """Fills the shape inside(x, y) with color, a colour or a function (x, y) -> colour."""
        x0, y0, x1, y1 = bbox if bbox else (0, 0, self.width, self.height)
        x0, y0 = max(0, int(math.floor(x0))), max(0, int(math.floor(y0)))
        x1, y1 = min(self.width, int(math.ceil(x1))), min(self.height, int(math.ceil(y1)))
        offsets = [(i + 0.5) / samples for i in range(samples)]
        total = samples * samples
        for y in range(y0, y1):
            for x in range(x0, x1):
                hits = 0
                for oy in offsets:
                    for ox in offsets:
                        if inside(x + ox, y + oy):
                            hits += 1
                if hits:
                    c = color(x + 0.5, y + 0.5) if callable(color) else color
                    self.blend(x, y, c, hits / total)

    def rows_rgba(self):
        rows = []
        for y in range(self.height):
            row = bytearray()
            for x in range(self.width):
                p = self.px[y * self.width + x]
                row += bytes(int(round(clamp01(v) * 255.0)) for v in p)
            rows.append(row)
        return rows

    def save_png(self, path, alpha=True):
        rows = self.rows_rgba()
        if not alpha:
            rows = [bytearray(b for i, b in enumerate(row) if i % 4 != 3) for row in rows]
        write_png(path, self.width, self.height, rows, alpha)


def _chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


def write_png(path, width, height, rows, alpha=True):
    """Writes 8-bit RGBA (or RGB) rows as a PNG file."""
    color_type = 6 if alpha else 2
    raw = b"".join(b"\x00" + bytes(row) for row in rows)
    data = b"\x89PNG\r\n\x1a\n"
    data += _chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, color_type, 0, 0, 0))
    data += _chunk(b"IDAT", zlib.compress(raw, 9))
    data += _chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(data)


def write_ico_4bit(path, width, height, palette, indices, opaque):
    """Writes a classic 16-colour icon: palette of 16 (r, g, b), indices[y][x], opaque[y][x]."""
    header = struct.pack("<IiiHHIIiiII", 40, width, height * 2, 1, 4, 0, 0, 0, 0, 16, 0)
    colours = b"".join(struct.pack("<BBBB", b, g, r, 0) for r, g, b in palette)
    xor = bytearray()
    for y in reversed(range(height)):  # bottom-up rows
        row = bytearray()
        for x in range(0, width, 2):
            hi = indices[y][x] if opaque[y][x] else 0
            lo = indices[y][x + 1] if opaque[y][x + 1] else 0
            row.append((hi << 4) | lo)
        while len(row) % 4:
            row.append(0)
        xor += row
    mask = bytearray()
    for y in reversed(range(height)):
        row = bytearray()
        for x0 in range(0, width, 8):
            byte = 0
            for bit in range(8):
                x = x0 + bit
                if x < width and not opaque[y][x]:
                    byte |= 0x80 >> bit
            row.append(byte)
        while len(row) % 4:
            row.append(0)
        mask += row
    image = header + colours + bytes(xor) + bytes(mask)
    directory = struct.pack("<HHH", 0, 1, 1)
    entry = struct.pack("<BBBBHHII", width % 256, height % 256, 16, 0, 1, 4, len(image), 6 + 16)
    with open(path, "wb") as f:
        f.write(directory + entry + image)


# Shapes -------------------------------------------------------------------------------------


def polygon(points):
    """Even-odd point-in-polygon test for a closed list of (x, y)."""
    pts = list(points)

    def inside(x, y):
        result = False
        j = len(pts) - 1
        for i in range(len(pts)):
            xi, yi = pts[i]
            xj, yj = pts[j]
            if (yi > y) != (yj > y) and x < (xj - xi) * (y - yi) / (yj - yi) + xi:
                result = not result
            j = i
        return result

    return inside


def segment_distance(x, y, ax, ay, bx, by):
    dx, dy = bx - ax, by - ay
    length2 = dx * dx + dy * dy
    t = 0.0 if length2 == 0 else clamp01(((x - ax) * dx + (y - ay) * dy) / length2)
    px, py = ax + t * dx - x, ay + t * dy - y
    return math.sqrt(px * px + py * py)


def edge_distance(points, x, y):
    """Distance from (x, y) to the nearest edge of a closed polygon."""
    best = float("inf")
    n = len(points)
    for i in range(n):
        ax, ay = points[i]
        bx, by = points[(i + 1) % n]
        best = min(best, segment_distance(x, y, ax, ay, bx, by))
    return best


def inset_polygon(points, width):
    """The part of a polygon at least width away from its edges."""
    base = polygon(points)
    return lambda x, y: base(x, y) and edge_distance(points, x, y) >= width


def capsule(ax, ay, bx, by, radius):
    """A thick line with round ends."""
    return lambda x, y: segment_distance(x, y, ax, ay, bx, by) <= radius


def circle(cx, cy, radius):
    return lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= radius * radius


def rect(x0, y0, x1, y1):
    return lambda x, y: x0 <= x < x1 and y0 <= y < y1


def union(*shapes):
    return lambda x, y: any(s(x, y) for s in shapes)


def minus(shape, cut):
    return lambda x, y: shape(x, y) and not cut(x, y)


# Noise --------------------------------------------------------------------------------------


class Perlin:
    """Improved Perlin gradient noise in 3-D, values roughly in [-1, 1]."""

    GRADIENTS = [
        (1, 1, 0), (-1, 1, 0), (1, -1, 0), (-1, -1, 0),
        (1, 0, 1), (-1, 0, 1), (1, 0, -1), (-1, 0, -1),
        (0, 1, 1), (0, -1, 1), (0, 1, -1), (0, -1, -1),
        (1, 1, 0), (0, -1, 1), (-1, 1, 0), (0, -1, -1),
    ]

    def __init__(self, rng):
        perm = list(range(256))
        rng.shuffle(perm)
        self.perm = perm + perm

    def noise(self, x, y, z):
        p = self.perm
        xi, yi, zi = math.floor(x), math.floor(y), math.floor(z)
        xf, yf, zf = x - xi, y - yi, z - zi
        xi, yi, zi = xi & 255, yi & 255, zi & 255
        u = xf * xf * xf * (xf * (xf * 6 - 15) + 10)
        v = yf * yf * yf * (yf * (yf * 6 - 15) + 10)
        w = zf * zf * zf * (zf * (zf * 6 - 15) + 10)
        g = self.GRADIENTS

        def grad(h, dx, dy, dz):
            gx, gy, gz = g[h & 15]
            return gx * dx + gy * dy + gz * dz

        a = p[xi] + yi
        aa, ab = p[a] + zi, p[a + 1] + zi
        b = p[xi + 1] + yi
        ba, bb = p[b] + zi, p[b + 1] + zi
        x1 = grad(p[aa], xf, yf, zf) + u * (grad(p[ba], xf - 1, yf, zf) - grad(p[aa], xf, yf, zf))
        x2 = grad(p[ab], xf, yf - 1, zf) + u * (grad(p[bb], xf - 1, yf - 1, zf) - grad(p[ab], xf, yf - 1, zf))
        y1 = x1 + v * (x2 - x1)
        x3 = grad(p[aa + 1], xf, yf, zf - 1) + u * (
            grad(p[ba + 1], xf - 1, yf, zf - 1) - grad(p[aa + 1], xf, yf, zf - 1))
        x4 = grad(p[ab + 1], xf, yf - 1, zf - 1) + u * (
            grad(p[bb + 1], xf - 1, yf - 1, zf - 1) - grad(p[ab + 1], xf, yf - 1, zf - 1))
        y2 = x3 + v * (x4 - x3)
        return y1 + w * (y2 - y1)

    def fbm(self, x, y, z, octaves, lacunarity=2.0, gain=0.5):
        total, amplitude, norm = 0.0, 1.0, 0.0
        for _ in range(octaves):
            total += amplitude * self.noise(x, y, z)
            norm += amplitude
            amplitude *= gain
            x, y, z = x * lacunarity + 17.1, y * lacunarity + 3.7, z * lacunarity + 9.3
        return total / norm
