#!/usr/bin/python3
"""Reading, checking and converting the game's data tables.

The game reads its tables from data/excel/ as Shift-JIS (CP932) text with
CR LF after every line, the last one included. The sources live under
content/tables/ with the same relative paths, as UTF-8 with LF line ends;
a source line that starts with "#" is a comment and is dropped.

Two kinds of table:

* CSV tables (.csv): a fixed number of header lines (skipped by the game
  by counting line feeds), then one row per line, fields separated by
  commas, no quoting. Each field is read into a 64-byte buffer.
* Text tables (.txt): records of a key line (one or more integer fields
  separated by commas), then one text line per physical line, then a line
  "@". Every text line goes into a 50-byte slot (49 bytes and the NUL) and
  the game writes an end marker into the slot after the last line, so a
  record holds at most 12 lines.

The map layers (map/*.csv) are CSV tables without a header: 800 lines of
40 integers (20 levels of 40 rows).

API (everything returns a list of Problem; an empty list means valid):

  read_source(path)                -> (lines, problems)
      lines is a list of (line number, text) with comments dropped.
  decode_built(data, name)         -> (lines, problems)
      the same for a built CP932 file (checks CR LF on every line).
  check_lines(relpath, lines, name)-> problems
      checks the lines of the table at relpath (relative to excel/,
      e.g. "mob/NPC会話情報.txt"); name is used in the messages.
  check_file(path, relpath=None)   -> problems
      source (UTF-8) or built (CP932) file; relpath is guessed from the
      path when not given.
  check_map_lines(lines, name)     -> problems   (the map-layer format)
  check_map_file(path)             -> problems
  check_text_line(name, n, text)   -> problems of one text line
  convert(lines)                   -> bytes      (CP932, CR LF everywhere)
  text_lines(relpath, lines)       -> [(line number, text)]
      the text lines of a text table (no keys, no "@"), for the glyph check.
  layout_for(relpath)              -> CsvTable, TextTable or MAP_TABLE

Command line:  tablelib.py check FILE...   (exit status 1 on problems)
"""
import os
import re
import sys
from dataclasses import dataclass
from typing import Callable, Optional

ENCODING = "cp932"
FIELD_BYTES = 63          # the readers' field buffer is 64 bytes with the NUL
TEXT_LINE_BYTES = 49      # a text line slot is 50 bytes with the NUL
TEXT_SLOTS = 13           # line slots per record; the end marker needs one
END_MARKER_BYTE = 0x9C    # the game marks the end of a text with this byte
MAP_LINES = 800           # 20 levels x 40 rows
MAP_FIELDS = 40

_INT = re.compile(r"[+-]?[0-9]+\Z")
_FLOAT = re.compile(r"[+-]?([0-9]+(\.[0-9]*)?|\.[0-9]+)([eE][+-]?[0-9]+)?\Z")


@dataclass(frozen=True)
class Problem:
    path: str
    line: int        # 1-based line of the source (0: the file as a whole)
    rule: str        # short rule name, e.g. "line-length"
    message: str

    def __str__(self):
        where = f"{self.path}:{self.line}" if self.line else self.path
        return f"{where}: {self.rule}: {self.message}"


@dataclass(frozen=True)
class CsvTable:
    header_lines: int
    columns: str                 # one letter per column: "i" integer, "f" real
    names: tuple                 # column names, for messages
    min_rows: int = 1
    max_rows: Optional[int] = None
    # extra rules: fn(rows) -> [(line, rule, message)], rows = [(line, [values])]
    rules: Optional[Callable] = None


@dataclass(frozen=True)
class TextTable:
    key_fields: int              # integer fields on the key line
    key_ranges: tuple = ()       # per key field: (low, high), a frozenset of codes, or None
    max_lines: int = TEXT_SLOTS - 1
    max_records: Optional[int] = None
    # extra rules per record: fn(keys, body) -> [(line, rule, message)],
    # body = [(line, text)]
    record_rules: Optional[Callable] = None


MAP_TABLE = "map"

# ---------------------------------------------------------------- CSV rules


def _initial_rules(rows):
    out, seen = [], {}
    for line, v in rows:
        cid = v[0]
        if not 0 <= cid <= 2:
            out.append((line, "range", f"character id {cid} is outside 0..2"))
        elif cid in seen:
            out.append((line, "duplicate", f"character id {cid} already on line {seen[cid]}"))
        else:
            seen[cid] = line
        if v[1] <= 0:
            out.append((line, "range", "maxHp must be above 0"))
        # Every hazard does 5000 damage less a random 0..defence: it must kill.
        if v[1] + int(v[4]) >= 5000:
            out.append((line, "range", "maxHp + defence must stay below 5000 so hazards kill"))
    if 0 not in seen:
        out.append((rows[0][0] if rows else 0, "missing", "no row for character id 0 (the player)"))
    return out


def _growth_rules(rows):
    out = []
    for line, v in rows:
        # LevelUp needs level * A * B experience; with A * B <= 0 the test
        # always passes and GainLevels never stops.
        if v[6] * v[7] <= 0:
            out.append((line, "endless-growth",
                        "expFactorA * expFactorB must be above 0, else levelling up never ends"))
    return out


def _weapon_rules(rows):
    out = []
    for n, (line, v) in enumerate(rows):
        if v[0] != n + 1:
            out.append((line, "row-order", f"row {n + 1} must hold weapon kind {n + 1}, not {v[0]}"))
        if v[11] != 1.0:
            out.append((line, "view-zoom", f"viewZoom must be 1.0 (the story view is laid out "
                                           f"for 48-pixel cells), not {v[11]:g}"))
    return out


def _melee_rules(rows):
    return [(line, "row-order", f"row {n + 1} must hold weapon kind {n + 1}, not {v[0]}")
            for n, (line, v) in enumerate(rows) if v[0] != n + 1]


def _bullet_rules(rows):
    out = [(line, "row-order", f"row {n + 1} must hold shot kind {n + 1}, not {v[0]}")
           for n, (line, v) in enumerate(rows) if v[0] != n + 1]
    if len(rows) < 2:
        return out
    line, v = rows[1]            # the second row is the turret shot
    speed, radius, along, across, life = v[1], v[2], v[3], v[4], v[6]
    if speed <= 0 or life <= 0 or radius < 0:
        out.append((line, "turret-shot", "the turret shot needs speed > 0, life > 0 and radius >= 0"))
    # After its first step the shot must lie more than its radius beyond the
    # turret cell's edge (24 px from the centre), or it hits its own turret.
    # Horizontal shots start muzzleAlong from the centre, vertical shots
    # muzzleAcross (and are shifted sideways by muzzleAlong / 2).
    clear = 24 + radius - speed
    if along <= clear:
        out.append((line, "turret-shot", f"muzzleAlong {along:g} must exceed 24 + radius - speed "
                                         f"= {clear:g} so the shot clears its turret"))
    if across <= clear:
        out.append((line, "turret-shot", f"muzzleAcross {across:g} must exceed 24 + radius - speed "
                                         f"= {clear:g} so the shot clears its turret"))
    # The wall test counts a touch (distance equal to the radius) as contact.
    if along / 2 + radius >= 24:
        out.append((line, "turret-shot", "muzzleAlong / 2 + radius must stay below 24 so "
                                         "vertical shots fly clear of the walls beside "
                                         "their column"))
    return out


def _mob_rules(rows):
    out, seen = [], {}
    for line, v in rows:
        if v[0] in seen:
            out.append((line, "duplicate", f"ghost kind {v[0]} already on line {seen[v[0]]}"))
        seen.setdefault(v[0], line)
        if v[1] <= 0 or v[4] <= 0:
            out.append((line, "range", "bodyRadius and walkSpeed must be above 0"))
    if 1 not in seen:
        out.append((rows[0][0] if rows else 0, "missing", "no row for ghost kind 1"))
    return out


# The item menu draws the first line of these records at (100, 400) in a
# 25-pixel font; the reading views draw page lines 40 pixels apart from
# y = 100 in the same font, on paper that ends at the screen's edge.
ITEM_SUMMARY_KEYS = {199} | set(range(300, 306))
ITEM_PAGE_KEYS = set(range(200, 300)) | set(range(313, 332)) | set(range(354, 372)) \
    | set(range(385, 404))
SCREEN_LINE_BYTES = 42
PAGE_LINES = 9


def _item_rules(keys, body):
    out = []
    key = keys[0]
    if key in ITEM_SUMMARY_KEYS and body:
        n, text = body[0]
        if len(text.encode(ENCODING, errors="replace")) > SCREEN_LINE_BYTES:
            out.append((n, "screen-fit", f"the item menu shows this first line: at most "
                                         f"{SCREEN_LINE_BYTES} bytes (21 full-width characters)"))
    if key in ITEM_PAGE_KEYS:
        if len(body) > PAGE_LINES:
            out.append((body[PAGE_LINES][0], "screen-fit",
                        f"a memo or diary page shows {PAGE_LINES} lines on screen, "
                        f"this one has {len(body)}"))
        for n, text in body:
            if len(text.encode(ENCODING, errors="replace")) > SCREEN_LINE_BYTES:
                out.append((n, "screen-fit", f"a page line fits the paper with at most "
                                             f"{SCREEN_LINE_BYTES} bytes (21 full-width characters)"))
    return out


# Codes of the talking characters (138..140 and 142..144 are 137 and 141
# seen from other sides) and of the examinable objects.
NPC_CODES = frozenset({4, 121, 122} | set(range(137, 146)))
OBJECT_CODES = frozenset({401, 404, 411, 413, 415, 416, 417, 441, 444, 445, 447}
                         | set(range(419, 441)))

TABLES = {
    "character/初期キャラクター情報.csv": CsvTable(
        2, "ifffff", ("id", "maxHp", "maxStamina", "attack", "defence", "speed"),
        max_rows=3, rules=_initial_rules),
    "character/キャラクター成長率情報.csv": CsvTable(
        2, "iffffffff", ("id", "hpGrowth", "staminaGrowth", "attackGrowth", "defenceGrowth",
                         "speedGrowth", "expFactorA", "expFactorB", "growthScale"),
        min_rows=0, max_rows=20, rules=_growth_rules),
    "weapon/武器情報.csv": CsvTable(
        2, "iiiiiiiififffi", ("id", "magazine", "reserve", "c3", "c4", "c5", "c6", "weaponClass",
                             "c8", "c9", "c10", "viewZoom", "c12", "c13"),
        min_rows=5, max_rows=20, rules=_weapon_rules),
    "weapon/近接武器情報.csv": CsvTable(
        2, "iffiiffi", ("id", "c1", "c2", "c3", "durability", "c5", "c6", "c7"),
        max_rows=20, rules=_melee_rules),
    "bullet/弾丸情報.csv": CsvTable(
        2, "iiiffiiiifi", ("id", "speed", "radius", "muzzleAlong", "muzzleAcross", "damage",
                           "life", "c7", "c8", "impactSpeed", "impactFrames"),
        min_rows=2, max_rows=20, rules=_bullet_rules),
    "mob/モンスター情報.csv": CsvTable(
        2, "iiiif", ("kind", "bodyRadius", "noticeRadius", "chaseRadius", "walkSpeed"),
        rules=_mob_rules),
    "mob/NPC会話情報.txt": TextTable(3, (NPC_CODES, (0, 2), (0, 3))),
    "mob/オブジェクト会話情報.txt": TextTable(1, (OBJECT_CODES,)),
    "mob/フィオン会話情報.txt": TextTable(1, ((0, 49),)),
    "item/アイテム説明文.txt": TextTable(1, max_records=300, record_rules=_item_rules),
}
for _rel, _layout in TABLES.items():
    if isinstance(_layout, CsvTable):
        assert len(_layout.columns) == len(_layout.names), _rel

MAP_FILES = (
    "map/ストーリー用初期マップ.csv",
    "map/ストーリー用初期道マップ.csv",
    "map/ストーリー用初期キャラクターマップ.csv",
)

# Text tables not listed above (event dialogue, credits) follow this rule:
# a key line of integers, at most 12 lines per record.
GENERIC_TEXT = TextTable(key_fields=0)


def layout_for(relpath):
    """The layout of the table at relpath (relative to excel/), or None."""
    relpath = relpath.replace(os.sep, "/")
    if relpath in TABLES:
        return TABLES[relpath]
    if relpath.startswith("map/") and relpath.endswith(".csv"):
        return MAP_TABLE
    if relpath.endswith(".txt"):
        return GENERIC_TEXT
    return None


# ---------------------------------------------------------------- reading


def _split_lines(text):
    lines = text.split("\n")
    if lines and lines[-1] == "":
        lines.pop()
    return lines


def read_source(path):
    """Reads a UTF-8 source: ([(line number, text)], problems). Comments dropped."""
    with open(path, "rb") as f:
        data = f.read()
    return decode_source(data, path)


def decode_source(data, name):
    problems = []
    if data.startswith(b"\xef\xbb\xbf"):
        return [], [Problem(name, 1, "encoding", "remove the byte order mark (save as plain UTF-8)")]
    try:
        text = data.decode("utf-8")
    except UnicodeDecodeError as e:
        line = data[:e.start].count(b"\n") + 1
        return [], [Problem(name, line, "encoding", "the source is not valid UTF-8")]
    lines = []
    for n, line in enumerate(_split_lines(text), 1):
        if line.endswith("\r"):
            if not problems:   # one report is enough: usually every line has it
                problems.append(Problem(name, n, "line-end",
                                        "source lines must end with LF alone (not CR LF)"))
            line = line[:-1]
        if line.startswith("#"):
            continue
        lines.append((n, line))
    return lines, problems


def decode_built(data, name):
    """Reads a built CP932 table: ([(line number, text)], problems)."""
    problems = []
    if data and not data.endswith(b"\n"):
        problems.append(Problem(name, data.count(b"\n") + 1, "line-end",
                                "the last line must end with CR LF"))
    raw = data.split(b"\n")
    if raw and raw[-1] == b"":
        raw.pop()
    lines = []
    for n, chunk in enumerate(raw, 1):
        if chunk.endswith(b"\r"):
            chunk = chunk[:-1]
        elif n < len(raw) or data.endswith(b"\n"):
            problems.append(Problem(name, n, "line-end", "line must end with CR LF"))
        try:
            lines.append((n, chunk.decode(ENCODING)))
        except UnicodeDecodeError:
            problems.append(Problem(name, n, "encoding", "not valid CP932"))
            lines.append((n, chunk.decode(ENCODING, errors="replace")))
    return lines, problems


def convert(lines):
    """CP932 bytes of the lines, every line ended by CR LF."""
    return b"".join(text.encode(ENCODING) + b"\r\n" for _, text in lines)


# ---------------------------------------------------------------- checks


def _encodable(name, n, text, what):
    """Problems for characters outside CP932; returns (problems, bytes or None)."""
    try:
        return [], text.encode(ENCODING)
    except UnicodeEncodeError:
        bad = "".join(sorted({c for c in text if not _cp932_ok(c)}))
        return [Problem(name, n, "encoding",
                        f"{what} has characters that Shift-JIS (CP932) cannot hold: "
                        + " ".join(f"{c!r} (U+{ord(c):04X})" for c in bad))], None


def _cp932_ok(c):
    try:
        c.encode(ENCODING)
        return True
    except UnicodeEncodeError:
        return False


def check_csv_lines(layout, lines, name):
    problems = []
    header, body = lines[:layout.header_lines], lines[layout.header_lines:]
    if len(header) < layout.header_lines:
        return [Problem(name, 0, "header", f"needs {layout.header_lines} header lines")]
    for n, text in header:
        problems += _encodable(name, n, text, "header line")[0]
    rows = []
    for n, text in body:
        if text == "":
            problems.append(Problem(name, n, "blank-line", "blank line in the rows (the game would "
                                                           "read it as a row of zeros)"))
            continue
        fields = text.split(",")
        if len(fields) != len(layout.columns):
            problems.append(Problem(name, n, "columns", f"{len(fields)} fields, the table has "
                                                        f"{len(layout.columns)} columns "
                                                        f"({', '.join(layout.names)})"))
            continue
        values, ok = [], True
        for col, (kind, value) in enumerate(zip(layout.columns, fields)):
            cname = layout.names[col]
            if len(value.encode(ENCODING, errors="replace")) > FIELD_BYTES:
                problems.append(Problem(name, n, "field-length",
                                        f"column {col} ({cname}) is longer than {FIELD_BYTES} bytes"))
                ok = False
            elif kind == "i" and _INT.match(value):
                values.append(int(value))
            elif kind == "f" and _FLOAT.match(value):
                values.append(float(value))
            else:
                want = "an integer" if kind == "i" else "a number"
                problems.append(Problem(name, n, "number",
                                        f"column {col} ({cname}) must be {want}, not {value!r}"))
                ok = False
        if ok:
            rows.append((n, values))
    count = len(body)
    if count < layout.min_rows:
        problems.append(Problem(name, 0, "rows", f"needs at least {layout.min_rows} rows, has {count}"))
    if layout.max_rows is not None and count > layout.max_rows:
        problems.append(Problem(name, body[layout.max_rows][0], "rows",
                                f"at most {layout.max_rows} rows fit the table"))
    if layout.rules and not problems:
        problems += [Problem(name, line, rule, msg) for line, rule, msg in layout.rules(rows)]
    return problems


def _parse_key(layout, text):
    """Integer fields of a key line, or an error message."""
    fields = text.split(",")
    if layout.key_fields and len(fields) != layout.key_fields:
        return None, (f"key line must hold {layout.key_fields} integer field"
                      f"{'s' if layout.key_fields > 1 else ''} separated by commas, not {text!r}")
    if not all(_INT.match(f) for f in fields):
        return None, f"key line must hold integers only, not {text!r}"
    keys = tuple(int(f) for f in fields)
    for i, (k, rng) in enumerate(zip(keys, layout.key_ranges)):
        if isinstance(rng, frozenset):
            if k not in rng:
                return None, f"key field {i + 1} is {k}, not one of the codes the game uses"
        elif rng is not None and not rng[0] <= k <= rng[1]:
            return None, f"key field {i + 1} is {k}, outside {rng[0]}..{rng[1]}"
    return keys, None


def check_text_line(name, n, text):
    """Problems of one text line of a text table."""
    problems, data = _encodable(name, n, text, "text line")
    if "," in text:
        problems.append(Problem(name, n, "comma", "ASCII comma inside a text line splits it; use 、"))
    if data is None:
        return problems
    if len(data) > TEXT_LINE_BYTES:
        problems.append(Problem(name, n, "line-length",
                                f"text line is {len(data)} bytes in Shift-JIS, at most "
                                f"{TEXT_LINE_BYTES} fit (24 full-width characters); break it"))
    if text != "@" and text.strip() == "@":
        problems.append(Problem(name, n, "end-marker", "the record's end line must be '@' alone, "
                                                       "without spaces"))
    if data[:1] == bytes([END_MARKER_BYTE]):
        problems.append(Problem(name, n, "end-marker",
                                f"the line starts with {text[0]!r}, whose first Shift-JIS byte "
                                f"0x9C reads as the end of the text; start the line differently"))
    return problems


def _walk_text(layout, lines, name):
    """Splits a text table into records: (records, problems).

    records: [(key line number, keys, [(line number, text)])]."""
    problems, records = [], []
    current = None
    seen = {}
    for n, text in lines:
        if current is None:
            if text == "":
                problems.append(Problem(name, n, "blank-line",
                                        "blank line where a record's key belongs"))
                continue
            if text == "@":
                problems.append(Problem(name, n, "record", "'@' without a record before it"))
                continue
            keys, err = _parse_key(layout, text)
            if err:
                problems.append(Problem(name, n, "key", err))
                keys = None
            elif keys in seen:
                problems.append(Problem(name, n, "duplicate",
                                        f"key {','.join(map(str, keys))} already used on line "
                                        f"{seen[keys]}"))
            else:
                seen[keys] = n
            current = (n, keys, [])
        elif text == "@":
            records.append(current)
            current = None
        else:
            current[2].append((n, text))
    if current is not None:
        records.append(current)
        problems.append(Problem(name, current[0], "record",
                                "the record has no closing line '@'"))
    return records, problems


def check_text_lines(layout, lines, name):
    records, problems = _walk_text(layout, lines, name)
    for start, keys, body in records:
        for n, text in body:
            problems += check_text_line(name, n, text)
        if len(body) > layout.max_lines:
            problems.append(Problem(name, body[layout.max_lines][0], "too-many-lines",
                                    f"record of line {start} has {len(body)} text lines, at most "
                                    f"{layout.max_lines} fit (the end marker takes the last slot)"))
        if layout.record_rules and keys is not None:
            problems += [Problem(name, line, rule, msg)
                         for line, rule, msg in layout.record_rules(keys, body)]
    if layout.max_records is not None and len(records) > layout.max_records:
        problems.append(Problem(name, records[layout.max_records][0], "records",
                                f"at most {layout.max_records} records fit the table"))
    return problems


def check_map_lines(lines, name):
    """Checks a map layer: 800 lines of 40 integers (-32768..32767), no header."""
    problems = []
    if len(lines) != MAP_LINES:
        problems.append(Problem(name, 0, "map-lines",
                                f"a map layer has {MAP_LINES} lines (20 levels x 40 rows), "
                                f"this one {len(lines)}"))
    for n, text in lines:
        fields = text.split(",")
        if len(fields) != MAP_FIELDS:
            extra = " (trailing comma?)" if fields[-1] == "" else ""
            problems.append(Problem(name, n, "columns",
                                    f"{len(fields)} fields, a map row has {MAP_FIELDS}{extra}"))
            continue
        for col, value in enumerate(fields):
            if not _INT.match(value) or not -32768 <= int(value) <= 32767:
                problems.append(Problem(name, n, "number",
                                        f"column {col} must be a 16-bit integer, not {value!r}"))
                break
    return problems


def check_map_file(path):
    """Checks a built map layer file (CR LF or LF line ends)."""
    with open(path, "rb") as f:
        data = f.read()
    problems = []
    if data and not data.endswith(b"\n"):
        problems.append(Problem(path, 0, "line-end", "the last line must end with a line feed"))
    try:
        text = data.decode("ascii")
    except UnicodeDecodeError:
        return [Problem(path, 0, "encoding", "a map layer holds ASCII digits, commas and "
                                             "line ends only")]
    lines = [(n, t[:-1] if t.endswith("\r") else t)
             for n, t in enumerate(_split_lines(text), 1)]
    return problems + check_map_lines(lines, path)


def check_lines(relpath, lines, name):
    """Checks the lines (comments already dropped) of the table at relpath."""
    layout = layout_for(relpath)
    if layout is None:
        return [Problem(name, 0, "unknown-table",
                        f"no known table layout for {relpath}; add it to TABLES in "
                        f"tools/tables/tablelib.py")]
    if layout == MAP_TABLE:
        return check_map_lines(lines, name)
    if isinstance(layout, CsvTable):
        return check_csv_lines(layout, lines, name)
    return check_text_lines(layout, lines, name)


def text_lines(relpath, lines):
    """The text lines of a text table: [(line number, text)], keys and '@' left out."""
    layout = layout_for(relpath)
    if not isinstance(layout, TextTable):
        return []
    records, _ = _walk_text(layout, lines, relpath)
    return [item for _, _, body in records for item in body]


def guess_relpath(path):
    """The path under excel/ (or content/tables/) of a file, else its known name."""
    parts = os.path.abspath(path).replace(os.sep, "/").split("/")
    for anchor in ("excel", "tables"):
        if anchor in parts:
            i = len(parts) - 1 - parts[::-1].index(anchor)
            rel = "/".join(parts[i + 1:])
            if rel:
                return rel
    base = os.path.basename(path)
    for rel in list(TABLES) + list(MAP_FILES):
        if rel.endswith("/" + base):
            return rel
    return base


def check_file(path, relpath=None):
    """Checks a source (UTF-8) or built (CP932, CR LF) table file."""
    relpath = relpath or guess_relpath(path)
    with open(path, "rb") as f:
        data = f.read()
    if layout_for(relpath) == MAP_TABLE and b"#" not in data:
        return check_map_file(path)
    # Sources never hold CR; a built file is CP932 (not UTF-8 unless it is
    # plain ASCII, and then it has CR LF line ends).
    try:
        built = data.decode("utf-8").isascii() and b"\r\n" in data
    except UnicodeDecodeError:
        built = True
    if built:
        lines, problems = decode_built(data, path)
    else:
        lines, problems = decode_source(data, path)
    return problems + check_lines(relpath, lines, path)


def main(argv):
    if len(argv) < 2 or argv[0] != "check":
        print("usage: tablelib.py check FILE...", file=sys.stderr)
        return 2
    bad = 0
    for path in argv[1:]:
        problems = check_file(path)
        for p in problems:
            print(p)
        bad += bool(problems)
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
