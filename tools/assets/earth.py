"""The start screen's background: the Earth seen from space, drawn from coarse coastlines,
procedural clouds and a simple lighting model (standard library only)."""

import math
import random

from raster import Canvas, Perlin, clamp01, mix, smoothstep

WIDTH, HEIGHT = 491, 448

# View: the globe's centre and radius in pixels, the point of the Earth facing the viewer.
CENTRE_X, CENTRE_Y, RADIUS = 246.0, 250.0, 178.0
LON0, LAT0 = math.radians(16.0), math.radians(14.0)
# Sunlight from above and a little to the left, in front of the globe.
_L = (-0.40, 0.55, 0.73)
_n = math.sqrt(sum(c * c for c in _L))
SUN = tuple(c / _n for c in _L)

# Coarse coastlines, (longitude, latitude) in degrees. The Black Sea and the Baltic are bays
# reached through a zero-width cut, so each land mass stays one simple polygon.
AFRICA = [
    (-17.5, 14.7), (-16.5, 19.0), (-17.0, 21.0), (-14.5, 25.5), (-13.0, 27.5), (-10.0, 29.5),
    (-9.8, 31.5), (-6.8, 34.0), (-5.9, 35.8), (-2.0, 35.1), (3.0, 36.8), (10.0, 37.2),
    (11.0, 35.0), (10.2, 33.8), (11.5, 33.0), (15.2, 32.3), (19.0, 30.4), (20.1, 32.3),
    (23.0, 32.7), (25.0, 31.8), (29.0, 31.0), (32.3, 31.3), (32.6, 29.9), (33.5, 27.5),
    (35.0, 24.0), (37.2, 21.0), (38.5, 18.0), (39.7, 15.5), (41.7, 13.5), (43.3, 12.6),
    (44.0, 10.4), (48.0, 11.2), (51.2, 11.8), (51.0, 10.4), (49.0, 6.0), (47.0, 3.5),
    (44.0, 1.0), (42.0, -1.0), (40.0, -3.0), (39.2, -6.5), (39.7, -10.5), (40.5, -15.0),
    (36.8, -18.5), (35.3, -22.0), (32.9, -25.9), (32.5, -28.6), (30.0, -31.3), (27.5, -33.5),
    (25.6, -34.0), (20.0, -34.8), (18.4, -34.2), (17.8, -32.0), (16.5, -28.6), (15.2, -26.5),
    (14.5, -22.5), (11.8, -17.0), (13.5, -12.0), (12.3, -6.0), (9.5, -1.0), (9.6, 3.5),
    (8.5, 4.5), (5.8, 4.3), (3.0, 6.4), (-1.0, 5.2), (-4.5, 5.2), (-7.5, 4.4), (-11.5, 6.9),
    (-13.3, 8.5), (-15.0, 10.8), (-16.8, 12.4),
]
MADAGASCAR = [
    (49.3, -12.0), (50.5, -15.5), (49.5, -17.0), (48.0, -22.0), (47.1, -25.0), (45.1, -25.5),
    (43.7, -23.5), (44.2, -20.0), (44.4, -16.5), (46.5, -15.7), (48.5, -13.5),
]
EURASIA = [
    (32.6, 29.9), (34.2, 31.3), (35.0, 33.0), (35.9, 35.4), (36.2, 36.6), (34.5, 36.8),
    (32.5, 36.1), (30.5, 36.6), (28.3, 36.8), (27.3, 37.9), (26.3, 38.8), (26.6, 40.3),
    (28.0, 40.9), (29.0, 41.2),
    # Black Sea, south, east and north shores
    (31.0, 41.1), (35.0, 42.0), (38.0, 41.0), (41.5, 41.5), (41.7, 42.5), (39.5, 44.0),
    (37.5, 44.7), (36.5, 45.3), (35.0, 45.0), (33.5, 44.5), (32.5, 45.5), (30.7, 46.5),
    (29.7, 45.3), (28.6, 44.0), (27.9, 42.7), (28.0, 41.6), (29.0, 41.25),
    # Balkans, Italy, France, Iberia
    (26.0, 40.8), (24.0, 40.7), (23.0, 40.3), (22.6, 40.0), (23.2, 38.8), (24.0, 38.0),
    (22.9, 36.5), (21.6, 36.8), (21.1, 37.8), (21.3, 38.5), (20.2, 39.6), (19.4, 41.0),
    (19.1, 42.1), (18.5, 42.5), (16.0, 43.5), (15.0, 44.5), (13.7, 45.5), (12.3, 45.4),
    (12.3, 44.5), (13.6, 43.5), (16.2, 41.9), (18.5, 40.1), (17.2, 40.5), (16.5, 39.6),
    (17.1, 38.9), (16.0, 37.9), (15.6, 38.3), (15.8, 40.0), (14.3, 40.8), (12.5, 41.7),
    (10.5, 43.6), (9.0, 44.4), (7.5, 43.8), (5.0, 43.3), (3.2, 43.1), (3.2, 42.0),
    (0.9, 41.0), (-0.3, 39.5), (0.2, 38.7), (-0.7, 37.6), (-2.1, 36.7), (-4.4, 36.7),
    (-5.6, 36.0), (-6.3, 36.5), (-7.4, 37.2), (-8.9, 37.0), (-8.8, 38.7), (-9.5, 38.8),
    (-8.7, 40.5), (-8.9, 42.5), (-9.3, 43.0), (-7.7, 43.7), (-5.0, 43.5), (-1.8, 43.4),
    (-1.3, 44.5), (-1.2, 46.2), (-2.5, 47.3), (-4.7, 48.3), (-1.6, 48.6), (-1.3, 49.7),
    (0.2, 49.5), (1.6, 50.9), (3.2, 51.3), (4.5, 52.5), (4.8, 53.2), (7.0, 53.5),
    (8.6, 53.9), (8.6, 55.5), (8.2, 56.8), (10.5, 57.7), (10.5, 56.2), (9.9, 55.0),
    (10.8, 54.2),
    # Baltic, south and east shores, Gulf of Bothnia, Sweden, Norway
    (13.0, 54.3), (14.3, 53.9), (18.5, 54.7), (21.0, 55.3), (21.2, 56.5), (23.5, 57.3),
    (24.0, 58.5), (23.5, 59.3), (28.0, 59.6), (28.5, 60.5), (25.0, 60.2), (22.5, 60.0),
    (21.3, 61.5), (21.5, 63.3), (25.5, 65.0), (22.0, 65.7), (21.0, 64.2), (18.5, 63.0),
    (17.3, 61.0), (18.8, 60.0), (16.5, 57.5), (16.0, 56.2), (14.3, 55.4), (12.9, 55.6),
    (12.5, 56.5), (11.7, 58.0), (10.6, 59.2), (8.0, 58.1), (5.6, 58.9), (5.0, 61.0),
    (6.0, 62.5), (8.5, 63.5), (10.5, 64.5), (12.5, 66.0), (14.5, 68.0), (18.0, 69.8),
    (25.7, 71.1), (31.0, 70.3), (33.0, 69.4), (41.0, 67.7), (44.0, 68.5), (53.0, 68.8),
    (60.0, 69.5), (69.0, 73.0), (80.0, 73.5), (100.0, 77.0), (120.0, 73.0),
    # far east, then the south coasts of Asia westward
    (125.0, 40.0), (110.0, 20.0), (105.0, 10.0), (100.0, 13.0), (97.0, 17.0), (94.0, 19.0),
    (92.0, 22.0), (89.0, 21.8), (87.0, 21.0), (85.0, 19.5), (82.3, 16.5), (80.3, 13.5),
    (80.0, 10.3), (77.5, 8.1), (76.3, 9.9), (74.8, 12.8), (73.4, 16.0), (72.8, 19.0),
    (72.7, 21.1), (70.2, 20.9), (68.9, 22.4), (67.3, 24.8), (61.6, 25.2), (57.3, 25.7),
    (56.3, 27.2), (54.0, 26.7), (51.5, 27.9), (50.2, 29.9), (48.5, 30.1),
    # the Gulf's west shore and Arabia
    (48.0, 29.4), (49.6, 27.1), (50.2, 26.3), (51.6, 25.9), (51.2, 24.3), (54.5, 24.3),
    (56.0, 24.9), (56.4, 26.2), (56.7, 24.0), (58.7, 23.6), (59.8, 22.5), (57.8, 19.0),
    (55.3, 17.3), (52.2, 15.6), (49.0, 14.2), (45.0, 12.8), (43.5, 12.7), (42.8, 15.0),
    (41.0, 18.0), (39.2, 21.3), (38.5, 23.0), (36.0, 27.0), (34.9, 29.5), (34.3, 27.8),
    (33.5, 28.6),
]
BRITAIN = [
    (-5.7, 50.1), (1.4, 51.2), (1.7, 52.7), (0.2, 53.5), (-1.6, 55.6), (-2.1, 57.0),
    (-1.8, 57.6), (-4.0, 57.6), (-3.0, 58.6), (-5.0, 58.6), (-6.2, 56.8), (-5.6, 55.3),
    (-3.0, 54.9), (-3.4, 53.4), (-4.6, 52.8), (-4.1, 51.6), (-5.3, 51.7),
]
IRELAND = [
    (-6.0, 52.2), (-6.2, 53.9), (-5.7, 54.7), (-7.3, 55.3), (-8.5, 54.5), (-10.0, 53.5),
    (-9.5, 52.2), (-10.2, 51.6), (-8.3, 51.7),
]
ICELAND = [
    (-22.0, 64.0), (-24.0, 65.5), (-22.0, 66.4), (-16.0, 66.5), (-13.6, 65.2), (-15.0, 64.3),
    (-18.5, 63.4),
]
GREENLAND = [
    (-43.0, 60.0), (-50.0, 64.0), (-53.0, 68.0), (-55.0, 72.0), (-60.0, 76.0), (-70.0, 78.0),
    (-60.0, 82.0), (-30.0, 83.0), (-20.0, 80.0), (-18.0, 76.0), (-22.0, 72.0), (-25.0, 69.0),
    (-32.0, 68.0), (-40.0, 65.0),
]
SOUTH_AMERICA = [
    (-35.0, -5.2), (-35.2, -9.0), (-39.0, -13.0), (-39.2, -17.8), (-40.8, -22.0), (-44.0, -23.0),
    (-48.6, -26.0), (-48.8, -28.5), (-52.0, -32.0), (-53.4, -33.8), (-57.0, -35.0),
    (-58.0, -38.5), (-62.0, -39.0), (-65.0, -42.0), (-67.5, -46.0), (-68.5, -52.0),
    (-75.0, -50.0), (-74.0, -40.0), (-71.5, -30.0), (-70.3, -18.5), (-76.0, -14.0),
    (-81.0, -5.0), (-80.0, 1.0), (-77.5, 8.0), (-75.0, 10.5), (-72.0, 11.5), (-67.0, 10.6),
    (-62.0, 10.5), (-61.0, 8.5), (-57.0, 6.0), (-52.0, 4.5), (-50.0, 1.8), (-48.5, -1.0),
    (-44.5, -2.5), (-41.0, -2.9), (-37.5, -4.5),
]
SMALL_ISLANDS = [
    [(12.4, 37.9), (15.6, 38.3), (15.1, 36.7)],  # Sicily
    [(8.4, 39.0), (9.8, 39.2), (9.6, 41.1), (8.2, 40.9)],  # Sardinia
    [(8.6, 41.4), (9.4, 41.4), (9.5, 43.0), (8.6, 42.4)],  # Corsica
    [(23.5, 35.3), (26.3, 35.3), (25.5, 35.0), (24.0, 35.1)],  # Crete
    [(79.8, 9.8), (81.9, 7.5), (80.6, 5.9), (79.8, 7.5)],  # Sri Lanka
    [(32.3, 35.1), (34.6, 35.7), (33.9, 34.6)],  # Cyprus
]
LAND = [AFRICA, MADAGASCAR, EURASIA, BRITAIN, IRELAND, ICELAND, GREENLAND, SOUTH_AMERICA] + SMALL_ISLANDS

# Storms: (longitude, latitude, radius in radians, twist in radians).
CYCLONES = [(-28.0, 50.0, 0.30, 3.2), (8.0, -47.0, 0.30, -3.4), (62.0, -38.0, 0.24, -2.8)]

# The mask grid: GRID cells per degree.
GRID = 4


def land_mask():
    """A longitude-latitude grid of land (1.0) and sea (0.0), filled by scanlines."""
    cols, rows = 360 * GRID, 180 * GRID
    mask = [bytearray(cols) for _ in range(rows)]
    for row in range(rows):
        lat = 90.0 - (row + 0.5) / GRID
        for shape in LAND:
            crossings = []
            n = len(shape)
            for i in range(n):
                x1, y1 = shape[i]
                x2, y2 = shape[(i + 1) % n]
                if (y1 > lat) != (y2 > lat):
                    crossings.append(x1 + (lat - y1) * (x2 - x1) / (y2 - y1))
            crossings.sort()
            for a, b in zip(crossings[0::2], crossings[1::2]):
                c0 = int(math.ceil((a + 180.0) * GRID - 0.5))
                c1 = int(math.floor((b + 180.0) * GRID - 0.5))
                for c in range(max(0, c0), min(cols - 1, c1) + 1):
                    mask[row][c] = 1
    # Antarctica: everything south of about 69 degrees.
    for row in range(rows):
        if 90.0 - (row + 0.5) / GRID < -69.0:
            mask[row][:] = b"\x01" * cols
    return mask


def sample_mask(mask, lon_deg, lat_deg):
    """Bilinear land fraction at a point, so coasts come out smooth."""
    cols, rows = len(mask[0]), len(mask)
    fx = (lon_deg + 180.0) * GRID - 0.5
    fy = (90.0 - lat_deg) * GRID - 0.5
    x0, y0 = int(math.floor(fx)), int(math.floor(fy))
    tx, ty = fx - x0, fy - y0
    x0 %= cols
    x1 = (x0 + 1) % cols
    y0c, y1c = max(0, min(rows - 1, y0)), max(0, min(rows - 1, y0 + 1))
    top = mask[y0c][x0] * (1 - tx) + mask[y0c][x1] * tx
    bottom = mask[y1c][x0] * (1 - tx) + mask[y1c][x1] * tx
    return top * (1 - ty) + bottom * ty


def unit(lon, lat):
    cl = math.cos(lat)
    return (cl * math.cos(lon), cl * math.sin(lon), math.sin(lat))


def rotate(p, axis, angle):
    """Rodrigues rotation of p about a unit axis."""
    c, s = math.cos(angle), math.sin(angle)
    ax, ay, az = axis
    px, py, pz = p
    d = ax * px + ay * py + az * pz
    cx, cy, cz = ay * pz - az * py, az * px - ax * pz, ax * py - ay * px
    return (px * c + cx * s + ax * d * (1 - c), py * c + cy * s + ay * d * (1 - c), pz * c + cz * s + az * d * (1 - c))


class Earth:
    def __init__(self):
        rng = random.Random(20071201)
        self.terrain = Perlin(rng)
        self.cloud = Perlin(rng)
        self.warp = Perlin(rng)
        self.mask = land_mask()
        self.cyclones = [(unit(math.radians(lo), math.radians(la)), r, t) for lo, la, r, t in CYCLONES]

    def land_colour(self, lon_d, lat_d, p):
        n = self.terrain.fbm(p[0] * 6, p[1] * 6, p[2] * 6, 4)
        alat = abs(lat_d)
        desert = (0.62, 0.47, 0.29)
        savanna = (0.40, 0.34, 0.18)
        forest = (0.10, 0.22, 0.07)
        temperate = (0.20, 0.26, 0.12)
        ice = (0.85, 0.88, 0.92)
        # The dry belts of Africa and Arabia, the wet tropics, temperate north, ice near the poles.
        dry = smoothstep(11.0, 18.0, lat_d) * (1 - smoothstep(31.0, 36.0, lat_d))
        dry *= 1 - smoothstep(58.0, 66.0, lon_d)
        south_dry = smoothstep(-17.0, -22.0, lat_d) * (1 - smoothstep(-30.0, -34.0, lat_d))
        south_dry *= smoothstep(25.0, 16.0, lon_d)
        tropic = 1 - smoothstep(6.0, 13.0, alat)
        colour = mix(savanna, forest, tropic)
        if lat_d > 36.0:
            colour = mix(savanna, temperate, smoothstep(36.0, 44.0, lat_d))
        colour = mix(colour, desert, clamp01(max(dry, south_dry * 0.8) + n * 0.3))
        snow = smoothstep(62.0, 70.0, alat)
        if lon_d < -15.0 and lat_d > 59.0:  # Greenland
            snow = 1.0
        colour = mix(colour, ice, snow)
        shade = 0.85 + 0.3 * n
        return tuple(c * shade for c in colour)

    def cloud_cover(self, lon_d, lat_d, p):
        q = p
        for centre, radius, twist in self.cyclones:
            d = math.acos(max(-1.0, min(1.0, sum(a * b for a, b in zip(q, centre)))))
            if d < radius:
                q = rotate(q, centre, twist * (1 - d / radius) ** 2)
        wx = self.warp.fbm(q[0] * 2.2, q[1] * 2.2, q[2] * 2.2, 3)
        wy = self.warp.fbm(q[0] * 2.2 + 5.2, q[1] * 2.2 + 1.3, q[2] * 2.2, 3)
        wz = self.warp.fbm(q[0] * 2.2, q[1] * 2.2 + 7.7, q[2] * 2.2 + 2.1, 3)
        s = 3.2
        c = self.cloud.fbm(q[0] * s + wx * 1.25, q[1] * s + wy * 1.25, q[2] * s + wz * 1.25, 6)
        # Cloud belts: the tropical band, the dry subtropics, the stormy middle latitudes.
        alat = abs(lat_d)
        belt = 0.16 * math.exp(-((lat_d - 6.0) / 6.0) ** 2)
        belt -= 0.16 * math.exp(-((alat - 24.0) / 8.0) ** 2)
        belt += 0.10 * math.exp(-((alat - 52.0) / 12.0) ** 2)
        v = c + belt
        return smoothstep(0.06, 0.34, v) * 0.85

    def render(self):
        rng = random.Random(448491)
        canvas = Canvas(WIDTH, HEIGHT, (0.0, 0.0, 0.0, 1.0))
        px = canvas.px
        self.draw_stars(px, rng)
        sin0, cos0 = math.sin(LAT0), math.cos(LAT0)
        for y in range(HEIGHT):
            for x in range(WIDTH):
                dx = (x + 0.5 - CENTRE_X) / RADIUS
                dy = (CENTRE_Y - (y + 0.5)) / RADIUS
                r = math.sqrt(dx * dx + dy * dy)
                edge = (r - 1.0) * RADIUS
                pixel = px[y * WIDTH + x]
                glow = self.glow(dx, dy, r)
                if edge > 1.5:
                    for i in range(3):
                        pixel[i] = pixel[i] + glow[i] * (1 - pixel[i])
                    continue
                # Supersample the limb, one sample inside.
                offsets = [(0.5, 0.5)] if edge < -1.5 else [((i + 0.5) / 3, (j + 0.5) / 3) for i in range(3) for j in range(3)]
                acc = [0.0, 0.0, 0.0]
                for ox, oy in offsets:
                    sx = (x + ox - CENTRE_X) / RADIUS
                    sy = (CENTRE_Y - (y + oy)) / RADIUS
                    rr = sx * sx + sy * sy
                    if rr >= 1.0:
                        colour = [pixel[i] + glow[i] * (1 - pixel[i]) for i in range(3)]
                    else:
                        colour = self.surface(sx, sy, math.sqrt(1.0 - rr), sin0, cos0)
                    for i in range(3):
                        acc[i] += colour[i]
                for i in range(3):
                    pixel[i] = acc[i] / len(offsets)
        return canvas

    def glow(self, dx, dy, r):
        """The atmosphere seen edge-on beyond the limb, lit on the sun's side."""
        if r <= 0.0:
            return (0.0, 0.0, 0.0)
        d = max(0.0, (r - 1.0) * RADIUS)
        lit = smoothstep(-0.35, 0.6, (dx * SUN[0] + dy * SUN[1]) / r)
        g = math.exp(-d / 3.2) * 0.55 + math.exp(-d / 12.0) * 0.12
        g *= 0.15 + 0.85 * lit
        return (0.30 * g, 0.55 * g, 1.0 * g)

    def surface(self, x, y, z, sin0, cos0):
        lat = math.asin(max(-1.0, min(1.0, z * sin0 + y * cos0)))
        lon = LON0 + math.atan2(x, z * cos0 - y * sin0)
        lon_d, lat_d = math.degrees(lon), math.degrees(lat)
        if lon_d > 180.0:
            lon_d -= 360.0
        p = unit(lon, lat)
        coast = self.terrain.fbm(p[0] * 30, p[1] * 30, p[2] * 30, 3) * 0.35
        land = smoothstep(0.35, 0.65, sample_mask(self.mask, lon_d, lat_d) + coast)
        deep = 0.5 + 0.5 * self.terrain.noise(p[0] * 4 + 11, p[1] * 4, p[2] * 4)
        ocean = mix((0.015, 0.06, 0.20), (0.03, 0.12, 0.30), deep)
        ground = mix(ocean, self.land_colour(lon_d, lat_d, p), land) if land > 0 else ocean
        cover = self.cloud_cover(lon_d, lat_d, p)
        colour = mix(ground, (0.92, 0.94, 0.97), cover)
        ndl = x * SUN[0] + y * SUN[1] + z * SUN[2]
        day = smoothstep(-0.15, 0.30, ndl)
        light = day * (0.30 + 0.70 * max(0.0, ndl))
        # Sun glint on open water.
        half = (SUN[0], SUN[1], SUN[2] + 1.0)
        hn = math.sqrt(sum(c * c for c in half))
        specular = max(0.0, (x * half[0] + y * half[1] + z * half[2]) / hn) ** 60 * 0.25 * (1 - land) * (1 - cover)
        haze = (1.0 - z) ** 2.2 * day
        out = []
        for i, atm in enumerate((0.28, 0.50, 1.0)):
            v = colour[i] * light + specular + atm * haze * 0.55
            out.append(v * EXPOSURE)
        return out

    def draw_stars(self, px, rng):
        for _ in range(330):
            x, y = rng.random() * WIDTH, rng.random() * HEIGHT
            b = rng.random() ** 3.0
            brightness = 0.12 + 0.75 * b
            tint = rng.choice([(1.0, 1.0, 1.0), (0.85, 0.9, 1.0), (1.0, 0.92, 0.8), (1.0, 1.0, 0.95)])
            size = 0.55 + 0.9 * b
            ix, iy = int(x), int(y)
            for yy in range(iy - 2, iy + 3):
                for xx in range(ix - 2, ix + 3):
                    if 0 <= xx < WIDTH and 0 <= yy < HEIGHT:
                        d2 = (xx + 0.5 - x) ** 2 + (yy + 0.5 - y) ** 2
                        v = brightness * math.exp(-d2 / (size * size * 0.5))
                        p = px[yy * WIDTH + xx]
                        for i in range(3):
                            p[i] = min(1.0, p[i] + v * tint[i])


EXPOSURE = 0.88


def draw_start_background(path):
    Earth().render().save_png(path, alpha=False)
