"""Static checks of the story map: every rule the game relies on that can be
read from the three layers without playing.

validate(m) returns a list of Problem; each names a rule and, where there is
one, the cell (column, row, level). walk_road(m) replays Fion's road and is
also used by the overview renderer to draw his legs.
"""
import math

from mapsrc import W, H, D, idx, misplaced_floors

FLOORS = {4: "2F", 8: "1F", 12: "B1F", 15: "B2F", 18: "B3F"}
ATTIC = 2
ALL_FLOORS = [ATTIC] + sorted(FLOORS)

BLOCKING_CL = {123, 125} | set(range(127, 146))
NPC = {121, 122, 137, 141, 145}
TALK = {401, 404, 411, 413, 415, 416, 417, 444, 445, 447} | set(range(419, 442))
KEY_OBJECTS = {412, 442, 443}
PICKUPS = set(range(200, 212)) | {300, 301, 302, 304}
WALL_ML = {101, 107, 108, 109, 110, 118, 119, 120, 121, 137, 138, 139, 140}
# 114 and 116 are chairs from above but a bed from the side (the pictures of
# 115 and 117 show the head and foot of a bed): not used
ALLOWED_ML = (set(range(0, 27)) | set(range(101, 141))) - {114, 116}
ALLOWED_CL = ({0, 93, 94, 95, 96, 97, 98, 99, 100} | set(range(60, 69)) | {122}
              | set(range(123, 146)) | PICKUPS | {400, 402, 403, 404, 405, 406, 407, 408,
                                                  409, 410, 412, 414, 418, 442, 443, 446}
              | TALK)
ROAD_TARGETS = {2, 3, 4, 9, 19, 23}
GOAL_CODE = {1: 5, 2: 8, 11: 11}
PASSIVE = {7, 13, 14, 15, 16, 17, 18, 22}
OPENABLE = {123, 125, 131, 132}      # the player opens these for him (doors, ghost walls)


class Problem:
    def __init__(self, rule, message, cell=None):
        self.rule, self.message, self.cell = rule, message, cell

    def __str__(self):
        where = "(%d,%d,%d) " % self.cell if self.cell else ""
        return f"map: {where}{self.rule}: {self.message}"

    __repr__ = __str__


def ml_blocks(m, c, r, l):
    return m.get("ml", c, r, l) > 100 or m.get("cl", c, r, l) in BLOCKING_CL


def walkable(m, c, r, f):
    """Floor tile at f with nothing blocking at f - 1 (top view)."""
    code = m.get("ml", c, r, f)
    return 1 <= code <= 100 and not ml_blocks(m, c, r, f - 1)


def solid_side(m, c, r, l):
    if not (0 <= l < D):
        return True
    return m.get("ml", c, r, l) != 0 or m.get("cl", c, r, l) in BLOCKING_CL


def storey_of(level):
    """The floor level whose storey holds an object at this level."""
    if level in ALL_FLOORS:
        return level
    if level + 1 in ALL_FLOORS:
        return level + 1
    return None


def cells(m, layer, codes, levels=range(D)):
    arr = getattr(m, layer)
    for l in levels:
        for r in range(H):
            for c in range(W):
                if arr[idx(c, r, l)] in codes:
                    yield c, r, l


def validate(m):
    p = []
    p += check_codes(m)
    p += check_fixed(m)
    p += check_floors(m)
    p += check_room_floors(m)
    p += check_capacity(m)
    p += check_pads(m)
    p += check_traps(m)
    p += check_fire_lanes(m)
    p += check_lanterns(m)
    p += check_platform_and_walk(m)
    p += check_stairs(m)
    p += walk_road(m)[1]
    return p


# ---- codes --------------------------------------------------------------------

def check_codes(m):
    p = []
    for l in range(D):
        for r in range(H):
            for c in range(W):
                k = idx(c, r, l)
                if m.ml[k] not in ALLOWED_ML:
                    p.append(Problem("map-code", f"map code {m.ml[k]} has no picture or meaning", (c, r, l)))
                v = m.cl[k]
                if v not in ALLOWED_CL:
                    if 2 <= v <= 19 or 600 <= v <= 609:
                        why = "weapon or spawned item: never in the story map"
                    elif v in (101, 102, 103):
                        why = "spawn spot: never in the story map"
                    else:
                        why = "not a character code the story uses"
                    p.append(Problem("char-code", f"code {v}: {why}", (c, r, l)))
                if m.rl[k] in (6, 12) or m.rl[k] > 23 or m.rl[k] < 0:
                    p.append(Problem("road-code", f"road code {m.rl[k]} is not used by the game", (c, r, l)))
    for c, r, l in cells(m, "ml", set(range(5, 11)) | set(range(15, 27)), range(0, 4)):
        p.append(Problem("switch-level", "switches on levels 0..3 are never released", (c, r, l)))
    return p


# ---- fixed cells --------------------------------------------------------------

def check_fixed(m):
    p = []

    def need(ok, rule, msg, cell):
        if not ok:
            p.append(Problem(rule, msg, cell))

    g = m.get
    for cell in ((21, 21, 7), (21, 21, 8)):
        need(g("cl", *cell) in (135, 136), "iron-bars", "the bars the puzzle opens stand here", cell)
    need(1 <= g("ml", 21, 21, 8) <= 100, "iron-bars", "floor under the bars", (21, 21, 8))
    bars_switches = list(cells(m, "ml", {7}, (4, 8)))
    need(bars_switches, "bars-switch", "a ghost floor switch (map 7) on level 4 or 8 opens the bars", None)
    for c, r, l in bars_switches:
        near = [g_ for g_ in cells(m, "cl", {97}, (l,)) if max(abs(g_[0] - c), abs(g_[1] - r)) <= 12]
        need(len(near) >= 5, "bars-switch", f"{len(near)} ghosts within 12 cells; 5 must cling", (c, r, l))
    for cell in ((2, 7, 11), (6, 19, 11)):
        need(g("ml", *cell) > 100, "lantern-gate", "the lantern room's gate (blocking map code)", cell)
    need(g("ml", 14, 25, 12) == 9, "cross", "turning switch (map 9)", (14, 25, 12))
    need(g("rl", 14, 25, 12) == 20, "cross", "maze exit node (road 20)", (14, 25, 12))
    need(g("ml", 34, 19, 12) != 0, "maze-exit", "must not be a hole at the start", (34, 19, 12))
    need(g("ml", 30, 24, 11) != 102, "maze-exit", "must not hold a block at the start", (30, 24, 11))
    for cell in ((14, 25, 12), (14, 24, 12), (19, 29, 12), (19, 30, 12)):
        need(1 <= g("ml", *cell) <= 100, "give-up-spot", "a give-up puts an actor on this floor", cell)
    for c in range(2, 15):
        for r in range(25, 38):
            v = g("rl", c, r, 12)
            need(v in (0, 19, 20, 21), "maze-road", f"road {v} inside the block maze", (c, r, 12))
    # fire room A
    for c in (7, 8):
        need(g("cl", c, 34, 8) == 414, "fire-room-a", "entry code 414", (c, 34, 8))
        need(g("cl", c, 36, 8) == 0, "fire-room-a", "the way in stays open until the room seals it", (c, 36, 8))
        need(g("cl", c, 27, 8) == 99, "fire-room-a", "exit seal (dark matter)", (c, 27, 8))
    for r in range(27, 37):
        need(g("cl", 15, r, 8) == 99, "fire-room-a", "east wall of dark matter", (15, r, 8))
    for c in range(1, 15):
        for r in range(28, 36):
            need(g("ml", c, r, 8) != 0, "fire-room-a", "no hole in the fire room's floor", (c, r, 8))
            need(g("ml", c, r, 9) != 0, "fire-room-a", "solid under the fire room (no drop-through)", (c, r, 9))
    # fire room B
    for r in (7, 8):
        need(g("cl", 22, r, 18) == 418, "fire-room-b", "entry code 418", (22, r, 18))
        need(g("cl", 20, r, 18) == 0, "fire-room-b", "the way in stays open until the room seals it", (20, r, 18))
    for l in range(11, 14):
        for r in range(12, 16):
            for c in range(20, 24):
                if (c, r, l) == (22, 13, 12):
                    continue
                need(g("cl", c, r, l) == 99, "fire-room-b", "exit block of dark matter", (c, r, l))
    need(g("cl", 22, 13, 12) in PICKUPS | {0}, "fire-room-b",
         "the reward here must be a direct pickup (pads in the block are erased)", (22, 13, 12))
    # Letitia and the confrontation
    need(walkable(m, 33, 34, 12) and g("ml", 33, 34, 11) == 0, "letitia", "open floor for Letitia", (33, 34, 12))
    need(g("cl", 33, 34, 12) == 0, "letitia", "her cell stays empty", (33, 34, 12))
    for r in range(33, 37):
        for c in range(25, 39):
            need(1 <= g("ml", c, r, 8) <= 100 and g("ml", c, r, 7) == 0 and g("cl", c, r, 7) not in BLOCKING_CL,
                 "confrontation", "the hall of the last scene is open floor", (c, r, 8))
    c446 = list(cells(m, "cl", {446}))
    need(len(c446) == 1, "confrontation", f"exactly one CL 446, found {len(c446)}", None)
    for c, r, l in c446:
        need(l == 8 and 25 <= c <= 29 and 33 <= r <= 36, "confrontation",
             "446 lies in the 1F hall, at most column 29", (c, r, l))
    # stars and the front door
    for r in (34, 35):
        for l in (6, 7):
            need(137 <= g("ml", 39, r, l) <= 140, "front-door", "front door picture 137..140", (39, r, l))
    need(any(g("ml", c, 0, l) == 118 for c in range(W) for l in range(9)), "windows",
         "windows (118) on the north facade show the stars", None)
    # start
    starts = list(cells(m, "cl", {100}))
    need(len(starts) == 1, "start", f"exactly one start spot (CL 100), found {len(starts)}", None)
    for c, r, l in starts:
        need(c != 0, "start", "a start spot in column 0 counts as unused", (c, r, l))
        need(walkable(m, c, r, l), "start", "the start spot lies on walkable floor", (c, r, l))
        need(g("cl", c + 1, r - 1, l) == 122 or g("cl", c + 1, r - 1, l - 1) == 122, "start",
             "the portrait butler (122) hangs up-right of the start spot", (c, r, l))
    for code, name in ((406, "guide marker 406"), (405, "ring of 405")):
        need(any(True for _ in cells(m, "cl", {code})), "prologue", f"{name} missing", None)
    # lever scene
    levers = list(cells(m, "cl", {133, 134}))
    need(levers, "lever", "the lever scene needs a ghost lever (133) on level 1 or 2", None)
    for c, r, l in levers:
        need(l in (1, 2) and g("cl", c, r, l + 1) == 0, "lever", "lever on level 1 or 2 with nothing below", (c, r, l))
    for c, r, l in cells(m, "cl", {408}):
        need(l == 2, "lever", "Fion starts the lever scene on the attic floor", (c, r, l))
        need(g("ml", c + 3, r, l - 1) == 0 and g("cl", c + 3, r, l - 1) == 0, "lever",
             "the door is placed here: the attic room's doorway", (c + 3, r, l - 1))
    for c, r, l in cells(m, "cl", {413}):
        need(l in (1, 2), "lever", "413 is cleared only on levels 1 and 2", (c, r, l))
    for c, r, l in cells(m, "cl", set(range(127, 131))):
        need(l + 1 in FLOORS, "turret", "turrets stand on a wall level so their shots fly at the floor", (c, r, l))
    return p


# ---- floors, walls --------------------------------------------------------------

def check_floors(m):
    p = []
    for f in ALL_FLOORS:
        wl = f - 1
        for r in range(H):
            for c in range(W):
                fl, above = m.get("ml", c, r, f), m.get("ml", c, r, wl)
                if 1 <= fl <= 100 and 1 <= above <= 100 and not (15 <= fl <= 26 or 15 <= above <= 26):
                    p.append(Problem("headroom", f"floor without headroom: map {above} above it at level {wl}",
                                     (c, r, f)))
                if above in WALL_ML and m.get("ml", c, r, f) <= 100:
                    p.append(Problem("wall-foot", f"wall {above} at level {wl} stands on a non-blocking "
                                                  "cell: ghosts would see through it", (c, r, f)))
                if f in FLOORS and (r in (0, H - 1) or c in (0, W - 1)) and not ml_blocks(m, c, r, wl) \
                        and m.get("ml", c, r, f) != 0:
                    p.append(Problem("facade", "the border ring is solid facade", (c, r, f)))
    return p


def check_room_floors(m):
    """An object (furniture, a pad, a door, a person, a pickup) lies on the
    floor of its room (see mapsrc.misplaced_floors)."""
    p = []
    for f in ALL_FLOORS:
        for c, r, code, found in misplaced_floors(m, f):
            want = " or ".join(str(k) for k in sorted(found))
            p.append(Problem("room-floor", f"floor {code} under an object in a room of floor {want}", (c, r, f)))
    return p


# ---- capacity ---------------------------------------------------------------------

def check_capacity(m):
    p = []
    npcs = list(cells(m, "cl", NPC))
    if len(npcs) > 4:
        p.append(Problem("npc-count", f"{len(npcs)} NPC cells; the game keeps 4 (slot 5 is Letitia's)",
                         npcs[4]))
    seen = {}
    for c, r, l in npcs:
        code = m.get("cl", c, r, l)
        if code == 121:
            p.append(Problem("npc", "121 is never talkable: do not use", (c, r, l)))
        if code in seen:
            p.append(Problem("npc", f"NPC {code} placed twice (looked up by code)", (c, r, l)))
        seen[code] = (c, r, l)
    for code, cnt, what in ((TALK, 70, "talk objects"), ({97}, 20, "low ghosts"),
                            (set(range(200, 212)), 12, "memos")):
        found = list(cells(m, "cl", code))
        if len(found) > cnt:
            p.append(Problem("capacity", f"{len(found)} {what}; at most {cnt}", found[cnt]))
    traps = list(cells(m, "cl", {98, 409}))
    if len(traps) > 28:
        p.append(Problem("capacity", f"{len(traps)} ceilings (98 + 409); at most 28 leave room for the flames",
                         traps[28]))
    return p


# ---- pads ----------------------------------------------------------------------------

NEIGHBOURS = [(0, 1), (0, -1), (1, 0), (-1, 0), (-1, 1), (1, 1), (1, -1), (-1, -1)]


def check_pads(m):
    p = []
    need_pad = {123, 125, 133, 131, 132} | NPC | TALK | KEY_OBJECTS
    for c, r, l in cells(m, "cl", need_pad):
        code = m.get("cl", c, r, l)
        if code in (131, 132) and m.get("cl", c, r, l - 1) == code:
            continue                    # lower half of a ghost wall: served with the upper one
        floors = [f for f in (l, l + 1) if f in ALL_FLOORS]
        ok = False
        for f in floors:
            for dc, dr in NEIGHBOURS:
                cc, rr = c + dc, r + dr
                if m.get("cl", cc, rr, f) in (400, 407) and walkable(m, cc, rr, f):
                    ok = True
        if not ok:
            p.append(Problem("pad", f"code {code} has no examine pad (400 on walkable floor) in front", (c, r, l)))
    for c, r, l in cells(m, "cl", {400, 407, 402}):
        if not walkable(m, c, r, l):
            p.append(Problem("pad", "a pad or mat lies on walkable floor", (c, r, l)))
    return p


# ---- traps and flames -------------------------------------------------------------------

def check_traps(m):
    p = []
    for c, r, l in cells(m, "cl", {409}):
        if l > 1:
            p.append(Problem("ceiling", "slow ceilings (409) only on levels 0..1, before every fast one", (c, r, l)))
    for c, r, l in cells(m, "cl", {98}):
        if l < 2:
            p.append(Problem("ceiling", "fast ceilings (98) on levels 2 and below", (c, r, l)))
    for c, r, l in cells(m, "cl", {98, 409}):
        if l > 0 and m.get("ml", c, r, l - 1) != 0:
            p.append(Problem("ceiling", "the level above a ceiling must be empty", (c, r, l)))
    for c, r, l in cells(m, "cl", {410}):
        if not any(m.get("cl", c, r, k) == 98 for k in range(1, l)):
            p.append(Problem("ceiling", "trigger 410 with no fast ceiling (98) above it", (c, r, l)))
    return p


def flame_lanes():
    """(x, y, z, motion) of every flame the two fire rooms spawn (pixels)."""
    lanes = set()
    # room A: +y along rows from row 28 / 30
    for d in range(1, 15):
        for z in (408, 360, 312):
            lanes.add((48 * d + 24, 1368, z, 2))
        lanes.add((48 * d + 24, 1464, 408, 2))
    # room B
    for d in range(1, 5):
        lanes |= {(1032 + 48 * k, 72, 48 * (d + 9) + 24, 2) for k in range(19)}
    for d in range(5, 8):
        lanes |= {(1032 + 48 * k, 72, 48 * (d + 11) + 24, 2) for k in range(19)}
    for d in range(8, 12):
        lanes |= {(1848, 72 + 48 * k, 48 * d + 264, 3) for k in range(15)}
    for d in range(1, 7):
        lanes |= {(1032 + 48 * k, 72, 48 * d + 600, 2) for k in range(19)}
    for d in range(7, 16):
        lanes |= {(1848, 72 + 48 * k, 48 * d + 168, 3) for k in list(range(7)) + list(range(9, 15))}
    for d in range(16, 25):
        lanes |= {(1032 + 48 * k, 48 * (d - 15) + 24, 504, 4) for k in range(19)}
    for d in range(25, 28):
        lanes |= {(1032 + 48 * k, 48 * (d - 13) + 24, 504, 4) for k in range(19)}
    for e in range(1, 10):
        lanes |= {(1032 + 48 * k, 72, 48 * e + 456, 2) for k in range(19)}
    for e in range(10, 19):
        lanes |= {(1848, 72 + 48 * k, 48 * e + 24, 3) for k in range(14)}
    for e in range(19, 26):
        lanes |= {(1464 + 48 * k, 48 * e - 840, 504, 4) for k in range(10)}
    for e in range(26, 33):
        lanes |= {(1032 + 48 * k, 48 * e - 840, 504, 4) for k in range(19)}
    for b in range(9):
        lanes.add((1032 + 48 * (b % 3), 600 + 48 * (b // 3), 696.15, 4))
    for a in range(63):
        if a < 21:
            lanes.add((1560 + 48 * (a % 7), 317, 504 + 48 * (a // 7), 2))
        elif a < 42:
            lanes.add((1512, 408 + 48 * (a % 7), 648 + 48 * (a // 7 - 3), 3))
        else:
            lanes.add((1560 + 48 * (a % 7), 264 + 48 * (a // 7), 651, 4))
    return sorted(lanes)


def check_fire_lanes(m):
    """Every flame must meet dark matter, with both entrances sealed."""
    p = []
    sealed = m.copy()
    for c, r, l in ((7, 36, 8), (8, 36, 8), (20, 7, 18), (20, 8, 18)):
        sealed.set("cl", c, r, l, 99)
    for x, y, z, motion in flame_lanes():
        c, r, l = int(x) // 48, int(y) // 48, int(z) // 48
        start = (c, r, l)
        step = {2: (0, 1, 0), 3: (-1, 0, 0), 4: (0, 0, 1)}[motion]
        while True:
            c, r, l = c + step[0], r + step[1], l + step[2]
            if not (0 <= c < W and 0 <= r < H and 0 <= l < D):
                axis = {2: "+y", 3: "-x", 4: "+z"}[motion]
                p.append(Problem("flame-lane", f"flame moving {axis} leaves the grid without meeting "
                                               "dark matter (CL 99)", start))
                break
            if sealed.get("cl", c, r, l) == 99:
                break
    return p


# ---- lanterns -------------------------------------------------------------------------------

LANTERN_CELLS = {(c, r, l) for c in (2, 6, 10) for r in (9, 13, 17) for l in (12, 15, 18)}


def check_lanterns(m):
    p = []
    for cell in sorted(LANTERN_CELLS, key=lambda t: (t[2], t[1], t[0])):
        if m.get("ml", *cell) != 7 or m.get("cl", *cell) not in (95, 96):
            p.append(Problem("lantern", "lantern switch: map 7 with a lantern (95/96)", cell))
    for cell in cells(m, "ml", {7, 8}, range(12, D)):
        if cell not in LANTERN_CELLS:
            p.append(Problem("lantern", "ghost switch at level 12 or below outside the lantern grid", cell))
    return p


# ---- platform and wall walk ----------------------------------------------------------------------

def check_platform_and_walk(m):
    p = []
    corners = {v: list(cells(m, "ml", {v}, range(11, 19))) for v in (15, 16, 17, 18, 19, 20)}
    if len(corners[15]) != 1:
        p.append(Problem("platform", f"one platform (map 15 at its SE corner), found {len(corners[15])}", None))
        return p
    c, r, l = corners[15][0]
    k = (c - 1, r - 1, l)
    if k[0] not in (19, 23, 27, 31, 35) or k[1] not in (19, 23, 27) or l not in (12, 15, 18):
        p.append(Problem("platform", "the platform centre lies on the lattice", k))
        return p
    kx, ky, kl = k
    want = {(kx + 1, ky + 1, kl): 15, (kx - 1, ky - 1, kl): 16, (kx + 1, ky - 1, kl): 17,
            (kx - 1, ky + 1, kl): 18, (kx, ky, kl - 1): 19}
    if kl != 18:
        want[(kx, ky, kl + 1)] = 20
    for cell, v in want.items():
        if m.get("ml", *cell) != v:
            p.append(Problem("platform", f"switch {v} of the platform", cell))
    for dc in (-1, 0, 1):
        for dr in (-1, 0, 1):
            if dc and dr:
                continue
            if m.get("ml", kx + dc, ky + dr, kl) != 0:
                p.append(Problem("platform", "the platform's side and centre cells are holes", (kx + dc, ky + dr, kl)))
    for bl in (12, 15, 18):
        for bx in (19, 23, 27, 31, 35):
            for by in (19, 23, 27):
                if (bx, by, bl) == k:
                    continue
                for dc in (-1, 0, 1):
                    for dr in (-1, 0, 1):
                        cc, rr = bx + dc, by + dr
                        if not 1 <= m.get("ml", cc, rr, bl) <= 4:
                            p.append(Problem("platform-box", "every lattice box is plain floor at its level",
                                             (cc, rr, bl)))
                        if m.get("ml", cc, rr, bl - 1) != 0:
                            p.append(Problem("platform-box", "every lattice box is empty above its floor",
                                             (cc, rr, bl - 1)))
    # wall walk: replay it with the platform moved once to the east
    if m.get("ml", 17, 19, 11) != 0:
        p.append(Problem("wall-walk", "the wall walk's entrance is open at the start", (17, 19, 11)))
    if m.get("rl", 18, 19, 12) != 23:
        p.append(Problem("wall-walk", "road 23 east of (17,19)", (18, 19, 12)))
    moved = m.copy()
    moved.set("ml", 17, 19, 11, 102)
    for dc in (-1, 0, 1):
        for dr in (-1, 0, 1):
            moved.set("ml", kx + dc, ky + dr, kl, 3)
    p += _replay_wall_walk(moved)
    return p


def _replay_wall_walk(m):
    c, r, l = 18, 19, 12
    facing = "right"
    walls = (102, 120, 121)
    order = {"down": ("left", "down", "right"), "up": ("right", "up", "left"),
             "right": ("down", "right", "up"), "left": ("up", "left")}
    delta = {"down": (0, 1), "up": (0, -1), "right": (1, 0), "left": (-1, 0)}
    for _ in range(200):
        if (c, r, l) == (19, 29, 12):
            return []
        for d in order[facing]:
            dc, dr = delta[d]
            if m.get("ml", c + dc, r + dr, l - 1) not in walls:
                c, r, facing = c + dc, r + dr, d
                break
        else:
            return [Problem("wall-walk", "Fion is walled in during the wall walk", (c, r, l))]
        if m.get("ml", c, r, l) == 0:
            return [Problem("wall-walk", "Fion falls through a hole on the wall walk (platform moved east once)",
                            (c, r, l))]
    return [Problem("wall-walk", "the wall walk never reaches (19,29,12)", (c, r, l))]


# ---- side-view staircases ---------------------------------------------------------------------

CLIMBS = [(4, 2), (8, 4), (12, 8), (15, 12), (18, 15)]


def check_stairs(m):
    p = []
    for lo, up in CLIMBS:
        if not _has_staircase(m, lo, up):
            p.append(Problem("staircase", f"no side-view staircase from {FLOORS.get(lo, 'attic')} (level {lo}) "
                                          f"up to {FLOORS.get(up, 'the attic')} (level {up})", None))
    return p


def _has_staircase(m, lo, up):
    for axis in ("row", "col"):
        for line in range(1, 39):
            def at(h, lv):
                return (h, line, lv) if axis == "row" else (line, h, lv)
            starts = [(h, lo) for h in range(1, 39) if walkable(m, *at(h, lo))]
            seen = set(starts)
            todo = list(starts)
            while todo:
                h, s = todo.pop()
                if s == up:
                    return True
                if solid_side(m, *at(h, s - 1)) or solid_side(m, *at(h, s - 2)):
                    continue        # no room to stand or jump here
                for dh in (-1, 1):
                    nh = h + dh
                    if not 1 <= nh <= 38:
                        continue
                    for ns in (s - 1, s):
                        if solid_side(m, *at(nh, ns)) and not solid_side(m, *at(nh, ns - 1)) \
                                and not solid_side(m, *at(nh, ns - 2)) and (nh, ns) not in seen:
                            if ns == up and not walkable(m, *at(nh, ns)):
                                continue
                            seen.add((nh, ns))
                            todo.append((nh, ns))
    return False


# ---- Fion's road --------------------------------------------------------------------------------

def _centre(c, r):
    return 48 * c + 24, 48 * r + 24


def _path(x, y, tx, ty):
    """Fion's 8-way walk: diagonal until one axis is within 23 px, then straight."""
    pts = [(x, y)]
    dx, dy = tx - x, ty - y
    diag = max(0, min(abs(dx), abs(dy)) - 23)
    if diag:
        sx, sy = math.copysign(1, dx), math.copysign(1, dy)
        pts.append((x + sx * diag, y + sy * diag))
    pts.append((tx, ty))
    return pts


def _samples(pts):
    for (x0, y0), (x1, y1) in zip(pts, pts[1:]):
        n = max(1, int(max(abs(x1 - x0), abs(y1 - y0))))
        for i in range(n + 1):
            yield x0 + (x1 - x0) * i / n, y0 + (y1 - y0) * i / n


def walk_road(m):
    """Replays Fion's road. Returns (legs, problems); legs are ((x0, y0, l0), (x1, y1, l1), kind)."""
    m = m.copy()
    p, legs = [], []
    road = m.road
    expected = [e for e in road if e[3] in ROAD_TARGETS | {5, 8, 11}]
    starts = list(cells(m, "rl", {1}))
    if len(starts) != 1:
        return legs, [Problem("road", f"exactly one start (road 1), found {len(starts)}", None)]
    c, r, lv = starts[0]
    m.set("rl", c, r, lv, 0)
    for cc, rr in ((c, r - 1), (c + 1, r), (c + 2, r)):
        if not walkable(m, cc, rr, lv):
            p.append(Problem("road", "the monologue needs this cell open", (cc, rr, lv)))
    x, y = _centre(c, r)
    legs.append(((x, y, lv), (x + 96, y, lv), "walk"))
    x += 96                                 # he walks 96 px east in the monologue
    goal = 1
    visited = []
    bars = (21, 21, 7)

    def choose():
        best, bd = None, None
        for rr in range(H):
            for cc in range(W):
                v = m.get("rl", cc, rr, lv)
                ok = v == 11 if goal == 11 else (v in ROAD_TARGETS or v == GOAL_CODE[goal])
                if ok:
                    tx, ty = _centre(cc, rr)
                    d = (tx - x) ** 2 + (ty - y) ** 2
                    if bd is None or d < bd:
                        best, bd = (cc, rr), d
        return best

    def blocked(cc, rr):
        wl = lv - 1
        code = m.get("cl", cc, rr, wl)
        if code in OPENABLE or ((cc, rr, wl) == bars and code in (135, 136)):
            return False
        if (cc, rr, wl) in ((2, 7, 11), (6, 19, 11)):
            return False                # the lantern gates: the puzzle opens them
        return ml_blocks(m, cc, rr, wl)

    for _ in range(400):
        tgt = choose()
        if tgt is None:
            p.append(Problem("road", "Fion has no target left on this level", (int(x) // 48, int(y) // 48, lv)))
            break
        pts = _path(x, y, *_centre(*tgt))
        event = None
        last_cell = None
        for sx, sy in _samples(pts):
            cc, rr = int(sx) // 48, int(sy) // 48
            if blocked(cc, rr):
                p.append(Problem("road", f"Fion's leg from ({int(x) // 48},{int(y) // 48}) to "
                                         f"({tgt[0]},{tgt[1]}) runs into a blocked cell",
                                 (cc, rr, lv - 1)))
                event = ("stuck", cc, rr)
                break
            if (cc, rr) != last_cell:
                last_cell = (cc, rr)
                k = m.get("cl", cc, rr, lv)
                if k in (446, 408):
                    event = (k, cc, rr)
                    break
                if k == 410:
                    p.append(Problem("road", "Fion walks under a fast ceiling; she must set it off first",
                                     (cc, rr, lv)))
            v = m.get("rl", cc, rr, lv)
            if v and v != 13:
                ox, oy = _centre(cc, rr)
                reach = 100 if v == 7 else 49
                if (sx - ox) ** 2 + (sy - oy) ** 2 <= reach:
                    if v in PASSIVE or v in (10, 20, 21):
                        if v in PASSIVE:
                            m.set("rl", cc, rr, lv, 0)
                            visited.append((lv, cc, rr, v))
                        continue
                    if v in ROAD_TARGETS or v in (5, 8, 11):
                        if v in (5, 8, 11) and v != GOAL_CODE[goal]:
                            continue
                        if goal == 11 and v != 11:
                            continue
                        event = ("road", cc, rr)
                        break
        if event is None:
            event = ("road", *tgt)
        kind, cc, rr = event
        ex, ey = _centre(cc, rr) if kind != "stuck" else (sx, sy)
        legs.append(((x, y, lv), (ex, ey, lv), "walk"))
        x, y = ex, ey
        if kind == "stuck":
            break
        if kind == 446:
            visited.append((lv, cc, rr, 446))
            break
        if kind == 408:
            visited.append((lv, cc, rr, 408))
            if m.get("rl", cc, rr, lv):
                visited.append((lv, cc, rr, m.get("rl", cc, rr, lv)))
                m.set("rl", cc, rr, lv, 0)
            m.set("cl", cc, rr, lv, 0)
            m.set("cl", cc + 3, rr, lv - 1, 123)
            goal = 11
            elevens = [e for e in cells(m, "rl", {11}, (lv,))]
            patrol = list(cells(m, "rl", {10}, (lv,)))
            if not patrol:
                p.append(Problem("lever", "no patrol cells (road 10) on the attic floor", (cc, rr, lv)))
            if len(elevens) != 1:
                p.append(Problem("lever", "one road 11 beside the placed door", (cc, rr, lv)))
                break
            # he may stop anywhere on his patrol: every patrol cell must see the 11
            for pc, pr, _ in patrol:
                for sx, sy in _samples(_path(*_centre(pc, pr), *_centre(*elevens[0][:2]))):
                    if blocked(int(sx) // 48, int(sy) // 48):
                        p.append(Problem("lever", "from this patrol cell the way to road 11 is blocked",
                                         (pc, pr, lv)))
                        break
            continue
        v = m.get("rl", cc, rr, lv)
        m.set("rl", cc, rr, lv, 0)
        visited.append((lv, cc, rr, v))
        if v == 4:
            best, bd, ties = None, None, 0
            for nl in (lv - 2, lv + 2):
                if not 0 <= nl < D:
                    continue
                for tr in range(H):
                    for tc in range(W):
                        if 2 <= m.get("rl", tc, tr, nl) <= 5:
                            d = (tc - cc) ** 2 + (tr - rr) ** 2
                            if bd is None or d < bd:
                                best, bd, ties = (tc, tr, nl), d, 0
                            elif d == bd:
                                ties += 1
            if best is None:
                p.append(Problem("road", "stair warp with no destination two levels up or down", (cc, rr, lv)))
                break
            if ties:
                p.append(Problem("road", "stair warp: two destinations at the same distance", (cc, rr, lv)))
            legs.append(((x, y, lv), (*_centre(*best[:2]), best[2]), "warp"))
            m.set("rl", *best, 0)
            visited.append((best[2], best[0], best[1], "landing"))
            (x, y), lv = _centre(*best[:2]), best[2]
        elif v == 9:
            goal = 2 if goal == 1 else 1
        elif v == 11:
            goal = 2
        elif v == 19:
            if (cc, rr, lv) != (12, 25, 12):
                p.append(Problem("maze", "the block maze starts at (12,25,12)", (cc, rr, lv)))
            legs.append(((x, y, lv), (*_centre(14, 25), 12), "maze"))
            x, y = _centre(14, 25)
            lv, goal = 12, 2
        elif v == 23:
            legs.append(((x, y, lv), (*_centre(19, 29), 12), "wallwalk"))
            x, y = _centre(19, 29)
            lv, goal = 12, 2
    else:
        p.append(Problem("road", "Fion's road does not end", None))
    if not visited or visited[-1][3] != 446:
        p.append(Problem("road", "Fion never reaches the confrontation cell (CL 446)", None))
    # compare with the intended order of the road file
    got = [(l, c, r) for l, c, r, v in visited if v in ROAD_TARGETS | {5, 8, 11}]
    landings = {(l, c, r) for l, c, r, v in visited if v == "landing"}
    want = [(l, c, r) for l, c, r, v, _ in expected if (l, c, r) not in landings]
    for i, (a, b) in enumerate(zip(got, want)):
        if a != b:
            note = next(e[4] for e in expected if (e[0], e[1], e[2]) == b)
            p.append(Problem("road-order", f"Fion goes to ({a[1]},{a[2]},{a[0]}) where {note} expects "
                                           f"({b[1]},{b[2]},{b[0]}) next: that one must be the nearest",
                             (a[1], a[2], a[0])))
            break
    fired = {(l, c, r) for l, c, r, v in visited}
    if visited and visited[-1][3] == 446 and road:
        fired.add(road[-1][:3])         # the target that carried him over 446
    for l, c, r, v, note in road:
        if (l, c, r) not in fired and v not in (1, 10, 13, 20, 21):
            p.append(Problem("road", f"road {v} ({note}) is never reached", (c, r, l)))
    return legs, p
