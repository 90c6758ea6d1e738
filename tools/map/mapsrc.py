"""Reads the mansion's map sources (content/map/) into the three cell layers.

Sources (all UTF-8 text, '#' starts a comment line):

- legend.txt: the plan legend, one character per line with its meaning
  ('//' starts a comment line there, since '#' is a wall).
- one storey file per storey (2F.txt, 1F.txt, ..., attic.txt): a header
  (storey, floor, space, floor-code, local legend lines) and a 40 x 40 plan.
- structures.txt: fills and staircases that span several levels.
- road.txt: Fion's road, in the order he is meant to walk it.

See content/map/README.md for the language. The result is a Map: three
lists of 32000 codes (index = column + 40 * row + 1600 * level) plus the
road entries in file order.
"""
import os
import re

W, H, D = 40, 40, 20
N = W * H * D


def idx(c, r, l):
    return c + W * r + W * H * l


class SourceError(Exception):
    def __init__(self, path, line, message):
        super().__init__(f"{path}:{line}: {message}")
        self.path, self.line, self.message = path, line, message


class Map:
    def __init__(self):
        self.ml = [0] * N
        self.cl = [0] * N
        self.rl = [0] * N
        self.road = []        # (level, column, row, code, note) in walking order
        self.storeys = {}     # name -> (floor level, first space level)

    def copy(self):
        m = Map()
        m.ml, m.cl, m.rl = list(self.ml), list(self.cl), list(self.rl)
        m.road = list(self.road)
        m.storeys = dict(self.storeys)
        return m

    def get(self, layer, c, r, l):
        if not (0 <= c < W and 0 <= r < H and 0 <= l < D):
            return 0
        return getattr(self, layer)[idx(c, r, l)]

    def set(self, layer, c, r, l, v):
        getattr(self, layer)[idx(c, r, l)] = v


# ---- legend ---------------------------------------------------------------

KEYS = {"wall", "top", "floor", "edge", "hole", "w", "w2", "cw", "cf", "auto"}
AUTO = {"desk", "table", "coffin"}


def parse_entry(text, path, line):
    """'wall=107 cf=400' -> dict. Values are integers except auto."""
    entry = {}
    for tok in text.split():
        if tok != "hole" and not re.fullmatch(r"\w+=\S+", tok):
            break                       # the rest is a description
        key, _, value = tok.partition("=")
        if key not in KEYS:
            raise SourceError(path, line, f"unknown legend key {key!r}")
        if key == "hole":
            entry["hole"] = True
        elif key == "auto":
            if value not in AUTO:
                raise SourceError(path, line, f"unknown auto shape {value!r}")
            entry["auto"] = value
        else:
            if not re.fullmatch(r"-?\d+", value):
                raise SourceError(path, line, f"{key} needs a number, not {value!r}")
            entry[key] = int(value)
    return entry


def read_lines(path):
    with open(path, encoding="utf-8") as f:
        for n, raw in enumerate(f, 1):
            yield n, raw.rstrip("\n").rstrip("\r")


def read_legend(path):
    legend = {}
    for n, text in read_lines(path):
        if not text.strip() or text.startswith("//"):
            continue
        legend[text[0]] = parse_entry(text[1:], path, n)
    return legend


# ---- storey plans ---------------------------------------------------------

def _range(text, path, line):
    a, _, b = text.partition("-")
    try:
        lo = int(a)
        hi = int(b) if b else lo
    except ValueError:
        raise SourceError(path, line, f"bad range {text!r}") from None
    if hi < lo:
        raise SourceError(path, line, f"empty range {text!r}")
    return lo, hi


def read_storey(path, legend, m):
    head = {"legend": dict(legend)}
    plan = []
    in_plan = False
    plan_line = 0
    for n, text in read_lines(path):
        if in_plan:
            if len(plan) < H:
                if len(text) != W:
                    raise SourceError(path, n, f"plan rows have {W} characters, this one {len(text)}")
                plan.append(text)
            elif text.strip() and not text.startswith("#"):
                raise SourceError(path, n, "text after the 40 plan rows")
            continue
        if not text.strip() or text.startswith("#"):
            continue
        word, _, rest = text.partition(" ")
        if word == "plan":
            in_plan, plan_line = True, n
        elif word == "storey":
            head["name"] = rest.strip()
        elif word == "floor":
            head["floor"] = int(rest)
        elif word == "space":
            head["space"] = _range(rest.strip(), path, n)
        elif word == "floor-code":
            head["floor_code"] = int(rest)
        elif word == "floor-edge":
            head["floor_edge"] = int(rest)
        elif word == "legend":
            rest = rest.lstrip(" ")
            if not rest:
                raise SourceError(path, n, "legend needs a character")
            head["legend"][rest[0]] = parse_entry(rest[1:], path, n)
        else:
            raise SourceError(path, n, f"unknown header word {word!r}")
    for key in ("name", "floor", "space", "floor_code"):
        if key not in head:
            raise SourceError(path, 1, f"the storey header needs '{key.replace('_', '-')}'")
    if len(plan) != H:
        raise SourceError(path, plan_line, f"the plan has {len(plan)} rows, not {H}")
    apply_plan(head, plan, path, plan_line, m)
    m.storeys[head["name"]] = (head["floor"], head["space"][0])


def _auto_code(shape, plan, c, r, legend):
    def same(dc, dr):
        cc, rr = c + dc, r + dr
        return 0 <= cc < W and 0 <= rr < H and legend.get(plan[rr][cc], {}).get("auto") == shape
    if shape == "table":            # left 105, middle 106, right 104
        left, right = same(-1, 0), same(1, 0)
        return 106 if left == right else (105 if right else 104)
    if shape == "coffin":           # head 135 on the west, foot 136 on the east
        return 136 if same(-1, 0) and not same(-2, 0) else 135
    if shape == "desk":             # 3 x 2: 128 129 130 / 131 132 133
        x = 0
        while same(-x - 1, 0):
            x += 1
        x %= 3
        y = 1 if same(0, -1) else 0
        return 128 + x + 3 * y
    raise AssertionError(shape)


# Floor tiles that are a room's material (stone, wood, carpet, tatami); the
# switch plates are floors too but belong to no room.
FLOOR_MATERIALS = {1, 2, 3, 4, 11, 12, 13, 14}
DOORS = {123, 124, 125, 126}
OBJECT_KEYS = {"w", "w2", "cw", "cf", "auto"}


def nearest_floors(size, passable, is_door, floor_of, start):
    """The floors of the plain floor cells nearest to `start` inside its room.

    A room is the set of passable cells reached without crossing a door
    (a door cell itself reaches both rooms it joins). floor_of(c, r) is a
    material code for a plain floor cell, else None. Returns the codes at
    the smallest distance that has any, each with its count."""
    w, h = size
    seen = {start}
    ring = [start]
    while ring:
        found = {}
        for c, r in ring:
            code = floor_of(c, r)
            if code is not None:
                found[code] = found.get(code, 0) + 1
        if found:
            return found
        nxt = []
        for c, r in ring:
            if is_door(c, r) and (c, r) != start:
                continue
            for dc, dr in ((1, 0), (-1, 0), (0, 1), (0, -1)):
                cc, rr = c + dc, r + dr
                if 0 <= cc < w and 0 <= rr < h and (cc, rr) not in seen and passable(cc, rr):
                    seen.add((cc, rr))
                    nxt.append((cc, rr))
        ring = nxt
    return {}


# Codes laid over whole corridors and lines (the prologue ring, dark
# matter): the floor under them counts as plain floor.
AREA_MARKS = {0, 99, 405}


def misplaced_floors(m, f):
    """Cells of the storey on floor level f where something stands or lies
    (furniture, a door, a person, a pad, a pickup) on a floor that is none
    of the floors of the plain floor cells nearest to it without crossing a
    wall or a door: (column, row, floor, nearest floors with counts)."""
    wl = f - 1

    def passable(c, r):
        return m.get("ml", c, r, f) <= 100

    def is_door(c, r):
        return m.get("cl", c, r, wl) in DOORS

    def plain(c, r):
        code = m.get("ml", c, r, f)
        if code in FLOOR_MATERIALS and not m.get("ml", c, r, wl) \
                and m.get("cl", c, r, wl) in AREA_MARKS and m.get("cl", c, r, f) in AREA_MARKS:
            return code
        return None

    for r in range(H):
        for c in range(W):
            code = m.get("ml", c, r, f)
            if code not in FLOOR_MATERIALS or plain(c, r) is not None:
                continue
            found = nearest_floors((W, H), passable, is_door, plain, (c, r))
            if found and code not in found:
                yield c, r, code, found


def room_floor(found, default):
    """The floor an object cell gets: the commonest nearest floor, the lower
    code on a tie, the storey's default when the room has no plain floor."""
    if not found:
        return default
    return min(found, key=lambda code: (-found[code], code))


def _plan_floors(head, plan):
    """The floor code of every cell of the plan (None for walls, holes and
    cells outside the storey). A cell that only places something (a pad, a
    door, furniture, a person) lies on the floor of its room, not on the
    storey's default, so objects never stand on a patch of another floor:
    it takes the floor (and the darker edge along the walls) of the plain
    floor cells nearest to it."""
    legend, fcode = head["legend"], head["floor_code"]

    def entry(c, r):
        ch = plan[r][c]
        return None if ch == " " else legend[ch]

    def walled(c, r):
        return not (0 <= c < W and 0 <= r < H) or entry(c, r) is None or "wall" in entry(c, r)

    def by_wall(c, r):
        return any(walled(c + dc, r + dr) for dc in (-1, 0, 1) for dr in (-1, 0, 1))

    def kind(c, r):
        """(floor, edge) of a plain floor cell or a floor with a switch on it,
        edge -1 for none; None for a cell that only places something."""
        e = entry(c, r)
        if e is None or "wall" in e or e.get("hole"):
            return None
        if "floor" in e:
            return e["floor"], e.get("edge", -1)
        if not OBJECT_KEYS & set(e):
            return fcode, head.get("floor_edge", -1)
        return None

    def code_at(c, r, k):
        floor, edge = k
        return edge if edge >= 0 and by_wall(c, r) else floor    # worn and darker along the walls

    def passable(c, r):
        e = entry(c, r)
        return e is not None and "wall" not in e

    def is_door(c, r):
        return entry(c, r).get("cw") in DOORS

    def plain(c, r):
        k = kind(c, r)
        if k is None or k[0] not in FLOOR_MATERIALS or OBJECT_KEYS & set(entry(c, r)):
            return None
        return k

    floors = {}
    for r in range(H):
        for c in range(W):
            e = entry(c, r)
            if e is None or "wall" in e or e.get("hole"):
                continue
            k = kind(c, r)
            if k is None:
                k = room_floor(nearest_floors((W, H), passable, is_door, plain, (c, r)), (fcode, -1))
            floors[(c, r)] = code_at(c, r, k)
    return floors


def _wall_behind(head, plan, c, r):
    """Whether the cell south of a wall is wall too (or outside the plan),
    so that the wall shows its top there and no face."""
    if r >= H or plan[r][c] == " ":
        return True
    return "wall" in head["legend"][plan[r][c]]


def apply_plan(head, plan, path, plan_line, m):
    floor, (s0, s1) = head["floor"], head["space"]
    wl = floor - 1
    for r, row in enumerate(plan):
        for c, ch in enumerate(row):
            if ch != " " and ch not in head["legend"]:
                raise SourceError(path, plan_line + 1 + r, f"column {c}: {ch!r} is not in the legend")
    floors = _plan_floors(head, plan)
    for r, row in enumerate(plan):
        for c, ch in enumerate(row):
            if ch == " ":
                continue            # not part of this storey
            entry = head["legend"][ch]
            for lv in range(s0, s1 + 1):
                m.set("ml", c, r, lv, 0)
            if "wall" in entry:
                code = entry["wall"]
                if "top" in entry and _wall_behind(head, plan, c, r + 1):
                    code = entry["top"]     # seen from above: no face toward a room
                for lv in range(s0, floor + 1):
                    m.set("ml", c, r, lv, code)
            elif entry.get("hole"):
                m.set("ml", c, r, floor, 0)
            else:
                m.set("ml", c, r, floor, floors[(c, r)])
            if "auto" in entry:
                m.set("ml", c, r, wl, _auto_code(entry["auto"], plan, c, r, head["legend"]))
            if "w" in entry:
                m.set("ml", c, r, wl, entry["w"])
            if "w2" in entry:
                m.set("ml", c, r, wl - 1, entry["w2"])
            m.set("cl", c, r, wl, entry.get("cw", 0))
            m.set("cl", c, r, floor, entry.get("cf", 0))


# ---- structures -------------------------------------------------------------

def read_structures(path, m):
    """fill <ml|cl|rl> <code> cols A-B rows C-D levels E-F
    stair <row|col> <index> <first step> <+|-> <lower floor> <upper floor> [code]"""
    for n, text in read_lines(path):
        text = text.split("#", 1)[0].strip()
        if not text:
            continue
        t = text.split()
        if t[0] == "fill":
            if len(t) != 9 or t[1] not in ("ml", "cl", "rl") or t[3:9:2] != ["cols", "rows", "levels"]:
                raise SourceError(path, n, "fill <ml|cl|rl> <code> cols A-B rows C-D levels E-F")
            code = int(t[2])
            (c0, c1), (r0, r1), (l0, l1) = (_range(t[i], path, n) for i in (4, 6, 8))
            if c1 >= W or r1 >= H or l1 >= D:
                raise SourceError(path, n, "fill reaches outside the 40 x 40 x 20 grid")
            for lv in range(l0, l1 + 1):
                for r in range(r0, r1 + 1):
                    for c in range(c0, c1 + 1):
                        m.set(t[1], c, r, lv, code)
        elif t[0] == "stair":
            if len(t) not in (7, 8) or t[1] not in ("row", "col") or t[4] not in "+-":
                raise SourceError(path, n, "stair <row|col> <index> <first step> <+|-> <lower floor> <upper floor> [code]")
            axis, line_i, first, step = t[1], int(t[2]), int(t[3]), 1 if t[4] == "+" else -1
            lo, up = int(t[5]), int(t[6])
            code = int(t[7]) if len(t) == 8 else 102
            if not lo > up:
                raise SourceError(path, n, "the lower floor has the larger level number")
            for k, top in enumerate(range(lo - 1, up, -1)):
                h = first + step * k
                c, r = (h, line_i) if axis == "row" else (line_i, h)
                for lv in range(top, lo):
                    m.set("ml", c, r, lv, code)
                for lv in range(max(up, top - 2), top):
                    m.set("ml", c, r, lv, 0)      # headroom; the stairwell in the upper floor
        else:
            raise SourceError(path, n, f"unknown structure {t[0]!r}")


# ---- road -------------------------------------------------------------------

ROAD_NAMES = {
    "start": 1, "checkpoint": 2, "look": 3, "stair": 4, "goal1": 5, "doors": 7,
    "goal2": 8, "flip": 9, "patrol": 10, "goal11": 11, "wallwait": 13, "bars": 14,
    "remark15": 15, "remark16": 16, "lanterns": 17, "remark18": 18, "maze": 19,
    "mazeswitch": 20, "mazeway": 21, "chapter": 22, "wallwalk": 23,
}


def read_road(path, m):
    """Lines '<level> <column> <row> <name>'; the order is the walking order."""
    for n, text in read_lines(path):
        text = text.split("#", 1)[0].strip()
        if not text:
            continue
        t = text.split()
        if len(t) != 4 or t[3] not in ROAD_NAMES:
            raise SourceError(path, n, "road entries are '<level> <column> <row> <name>', "
                                       f"names: {', '.join(ROAD_NAMES)}")
        lv, c, r = int(t[0]), int(t[1]), int(t[2])
        if not (0 <= c < W and 0 <= r < H and 0 <= lv < D):
            raise SourceError(path, n, "cell outside the grid")
        if m.get("rl", c, r, lv):
            raise SourceError(path, n, f"cell ({c},{r},{lv}) already has a road code")
        m.set("rl", c, r, lv, ROAD_NAMES[t[3]])
        m.road.append((lv, c, r, ROAD_NAMES[t[3]], f"{os.path.basename(path)}:{n}"))


# ---- the whole mansion --------------------------------------------------------

STOREY_FILES = ["2F.txt", "attic.txt", "1F.txt", "B1F.txt", "B2F.txt", "B3F.txt"]


def load(src_dir):
    """Compiles the sources in src_dir into a Map (raises SourceError)."""
    m = Map()
    legend = read_legend(os.path.join(src_dir, "legend.txt"))
    for name in STOREY_FILES:
        path = os.path.join(src_dir, name)
        if os.path.exists(path):
            read_storey(path, legend, m)
    path = os.path.join(src_dir, "structures.txt")
    if os.path.exists(path):
        read_structures(path, m)
    path = os.path.join(src_dir, "road.txt")
    if os.path.exists(path):
        read_road(path, m)
    # The structures open stairwells and lay objects after the plans: an
    # object whose nearest floor changed that way takes its room's floor.
    for f in sorted({floor for floor, _ in m.storeys.values()}):
        for c, r, _, found in list(misplaced_floors(m, f)):
            m.set("ml", c, r, f, room_floor(found, None))
    return m


def layer_text(layer):
    """The layer file: 800 lines of 40 numbers, CR LF, no header."""
    out = []
    for lv in range(D):
        for r in range(H):
            base = idx(0, r, lv)
            out.append(",".join(str(v) for v in layer[base:base + W]))
    return ("\r\n".join(out) + "\r\n").encode("ascii")


def read_layer_file(path):
    with open(path, "rb") as f:
        text = f.read().decode("ascii")
    vals = []
    for line in text.replace("\r", "").split("\n"):
        if line:
            vals.extend(int(v) for v in line.split(","))
    return vals
