#!/usr/bin/python3
"""Tests of the table converter and validator (tools/tables)."""
import os
import subprocess
import sys
import tempfile
import unittest

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
sys.path.insert(0, os.path.join(ROOT, "tools", "tables"))

import make_tables  # noqa: E402
import tablelib  # noqa: E402

TABLES_DIR = os.path.join(ROOT, "content", "tables")
FION = "mob/フィオン会話情報.txt"
NPC = "mob/NPC会話情報.txt"
ITEM = "item/アイテム説明文.txt"
MOB = "mob/モンスター情報.csv"
GROWTH = "character/キャラクター成長率情報.csv"
WEAPON = "weapon/武器情報.csv"
BULLET = "bullet/弾丸情報.csv"
MAP = "map/ストーリー用初期マップ.csv"

MOB_HEAD = "モンスター情報\n種類,半径,発見,追跡,速さ\n"
WEAPON_HEAD = "武器情報\ncolumns\n"
WEAPON_ROWS = "".join(f"{k},0,0,0,0,0,0,0,0,0,2.0,1.0,0,0\n" for k in range(1, 6))
BULLET_HEAD = "弾丸情報\ncolumns\n1,0,0,0,0,0,0,0,0,0,0\n"
MAP_ROW = ",".join(["0"] * 40) + "\n"


def check(rel, text):
    lines, problems = tablelib.decode_source(text.encode("utf-8"), "fx/" + rel)
    return problems + tablelib.check_lines(rel, lines, "fx/" + rel)


def write(root, rel, text):
    path = os.path.join(root, *rel.split("/"))
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8", newline="") as f:
        f.write(text)
    return path


class ConverterTest(unittest.TestCase):
    def test_build_writes_cp932_with_crlf_and_drops_comments(self):
        with tempfile.TemporaryDirectory() as tmp:
            src, out = os.path.join(tmp, "tables"), os.path.join(tmp, "data")
            for rel in make_tables.REQUIRED:
                with open(os.path.join(TABLES_DIR, rel), encoding="utf-8") as f:
                    write(src, rel, f.read())
            # The last source line has no line feed: the output still ends in CR LF.
            write(src, FION, "# a note for the writer\n0\nこんばんは。\n# another\n@\n1\n@")
            write(src, MOB, "# kinds\n" + MOB_HEAD + "# low ghost\n1,16,96,176,1.5\n")
            problems, written = make_tables.build(src, out)
            self.assertEqual([str(p) for p in problems], [])
            self.assertIn(FION, written)
            with open(os.path.join(out, "excel", "mob", "フィオン会話情報.txt"), "rb") as f:
                self.assertEqual(f.read(), b"0\r\n" + "こんばんは。".encode("cp932")
                                 + b"\r\n@\r\n1\r\n@\r\n")
            with open(os.path.join(out, "excel", "mob", "モンスター情報.csv"), "rb") as f:
                self.assertEqual(f.read(), MOB_HEAD.replace("\n", "\r\n").encode("cp932")
                                 + b"1,16,96,176,1.5\r\n")
            # A second build with the same sources leaves the files alone.
            self.assertEqual(make_tables.build(src, out), ([], []))

    def test_build_writes_nothing_when_a_source_is_broken(self):
        with tempfile.TemporaryDirectory() as tmp:
            src, out = os.path.join(tmp, "tables"), os.path.join(tmp, "data")
            write(src, MOB, MOB_HEAD + "1,16,96,176\n")
            problems, written = make_tables.build(src, out)
            rules = {p.rule for p in problems}
            self.assertIn("columns", rules)
            self.assertIn("missing", rules)   # the other required tables
            self.assertEqual(written, [])
            self.assertFalse(os.path.exists(os.path.join(out, "excel")))


class ValidatorTest(unittest.TestCase):
    # (what, table, source, rule, source line the problem names)
    BROKEN = [
        ("50-byte line", FION, "0\n" + "あ" * 25 + "\n@\n", "line-length", 2),
        ("odd-length long line", FION, "0\n" + "あ" * 24 + "ab\n@\n", "line-length", 2),
        ("missing @", FION, "0\nこんにちは\n@\n1\nさようなら\n", "record", 4),
        ("ASCII comma", ITEM, "300\n星の、形,宝石\n@\n", "comma", 2),
        ("too many lines", ITEM, "300\n" + "行\n" * 13 + "@\n", "too-many-lines", 14),
        ("memo page off screen", ITEM, "200\n" + "行\n" * 10 + "@\n", "screen-fit", 11),
        ("diary line off the paper", ITEM, "313\n" + "あ" * 22 + "\n@\n", "screen-fit", 2),
        ("menu line too long", ITEM, "199\n" + "あ" * 22 + "\n@\n", "screen-fit", 2),
        ("spaced end line", FION, "0\nあ\n@ \n@\n", "end-marker", 3),
        ("not CP932", FION, "0\n歌♫\n@\n", "encoding", 2),
        ("reads as end marker", FION, "0\n廖\n@\n", "end-marker", 2),
        ("blank line between records", FION, "0\nあ\n@\n\n1\nい\n@\n", "blank-line", 4),
        ("NPC key without page", NPC, "137,1\nやあ\n@\n", "key", 1),
        ("NPC chapter out of range", NPC, "137,3,1\nやあ\n@\n", "key", 1),
        ("unknown NPC code", NPC, "150,0,1\nやあ\n@\n", "key", 1),
        ("unknown object code", "mob/オブジェクト会話情報.txt", "418\nやあ\n@\n", "key", 1),
        ("Fion id out of range", FION, "50\nあ\n@\n", "key", 1),
        ("text key not a number", ITEM, "鍵\nあ\n@\n", "key", 1),
        ("duplicate key", ITEM, "301\nあ\n@\n301\nい\n@\n", "duplicate", 4),
        ("comment lines count", FION, "# note\n0\n" + "い" * 25 + "\n@\n", "line-length", 3),
        ("wrong column count", MOB, MOB_HEAD + "1,16,96,176\n", "columns", 3),
        ("number field", MOB, MOB_HEAD + "1,16,96,176,fast\n", "number", 3),
        ("integer column", MOB, MOB_HEAD + "1,16.5,96,176,1.5\n", "number", 3),
        ("64-byte field", MOB, MOB_HEAD + "1,16,96,176,1." + "5" * 62 + "\n", "field-length", 3),
        ("blank row", MOB, MOB_HEAD + "1,16,96,176,1.5\n\n", "blank-line", 4),
        ("growth loops forever", GROWTH, "g\ng\n0,0,0,0,0,0,0.5,0,0\n", "endless-growth", 3),
        ("zoom not 1", WEAPON, WEAPON_HEAD + WEAPON_ROWS.replace("2.0,1.0", "2.0,0", 1),
         "view-zoom", 3),
        ("turret hits itself", BULLET, BULLET_HEAD + "2,8,4,20,30,1,150,0,0,0,0\n",
         "turret-shot", 4),
        ("turret vertical shot", BULLET, BULLET_HEAD + "2,8,4,30,12,1,150,0,0,0,0\n",
         "turret-shot", 4),
        ("short map", MAP, MAP_ROW * 799, "map-lines", 0),
        ("map trailing comma", MAP, MAP_ROW * 10 + MAP_ROW.replace("\n", ",\n") + MAP_ROW * 789,
         "columns", 11),
        ("CR LF source", FION, "0\r\nあ\r\n@\r\n", "line-end", 1),
    ]

    def test_each_broken_rule_is_reported_at_its_place(self):
        for what, rel, text, rule, line in self.BROKEN:
            with self.subTest(what):
                problems = check(rel, text)
                hits = [p for p in problems if p.rule == rule]
                self.assertTrue(hits, f"expected {rule}, got {[str(p) for p in problems]}")
                self.assertEqual(hits[0].line, line)
                where = f"fx/{rel}:{line}" if line else f"fx/{rel}"
                self.assertTrue(str(hits[0]).startswith(where + ": " + rule), str(hits[0]))

    def test_valid_fixtures_pass(self):
        cases = [
            # 24 full-width characters and one ASCII byte: exactly 49 bytes.
            (FION, "0\n" + "あ" * 24 + "!\n\n@\n49\n@\n"),
            (ITEM, "200\n" + ("あ" * 21 + "\n") * 9 + "@\n500\n" + "あ" * 24 + "\n@\n"),
            (NPC, "137,0,1\nやあ。\nいい夜だね。\n@\n4,2,3\n" + "行\n" * 12 + "@\n"),
            (MOB, MOB_HEAD + "1,16,96,176,1.5\n20,23,0,0,1\n"),
            (WEAPON, WEAPON_HEAD + WEAPON_ROWS),
            (MAP, MAP_ROW * 800),
            ("event/opening.txt", "101\n・・・お嬢様。\n@\n"),
        ]
        for rel, text in cases:
            with self.subTest(rel):
                self.assertEqual([str(p) for p in check(rel, text)], [])

    def test_unknown_csv_is_rejected(self):
        self.assertEqual([p.rule for p in check("misc/extra.csv", "a\n")], ["unknown-table"])

    def test_text_lines_leave_out_keys_and_end_markers(self):
        lines, _ = tablelib.decode_source("137,0,1\nやあ\n\n@\n4,0,1\nね\n@\n".encode(), "x")
        self.assertEqual(tablelib.text_lines(NPC, lines), [(2, "やあ"), (3, ""), (6, "ね")])

    def test_built_file_round_trip_and_line_ends(self):
        lines, _ = tablelib.decode_source("0\nこんばんは\n@\n".encode(), "x")
        data = tablelib.convert(lines)
        back, problems = tablelib.decode_built(data, "x")
        self.assertEqual((back, problems), (lines, []))
        _, problems = tablelib.decode_built(data[:-2], "x")
        self.assertEqual([(p.line, p.rule) for p in problems], [(3, "line-end")])
        _, problems = tablelib.decode_built(data.replace(b"\r\n", b"\n", 1), "x")
        self.assertEqual([(p.line, p.rule) for p in problems], [(1, "line-end")])

    def test_command_line_check(self):
        with tempfile.TemporaryDirectory() as tmp:
            good = write(tmp, "tables/" + FION, "0\nこんばんは\n@\n")
            bad = write(tmp, "other/" + ITEM, "300\nあ,い\n@\n")
            lib = os.path.join(ROOT, "tools", "tables", "tablelib.py")
            r = subprocess.run([sys.executable, lib, "check", good], capture_output=True, text=True)
            self.assertEqual((r.returncode, r.stdout), (0, ""))
            r = subprocess.run([sys.executable, lib, "check", good, bad],
                               capture_output=True, text=True)
            self.assertEqual(r.returncode, 1)
            self.assertIn(f"{bad}:2: comma", r.stdout)

    def test_map_file_with_lf_or_crlf(self):
        with tempfile.TemporaryDirectory() as tmp:
            path = os.path.join(tmp, "map.csv")
            for data in ((MAP_ROW * 800).encode(), (MAP_ROW * 800).replace("\n", "\r\n").encode()):
                with open(path, "wb") as f:
                    f.write(data)
                self.assertEqual(tablelib.check_map_file(path), [])
            with open(path, "wb") as f:
                f.write((MAP_ROW * 800).replace("0", "40000", 1).encode())
            self.assertEqual([(p.line, p.rule) for p in tablelib.check_map_file(path)],
                             [(1, "number")])


class ShippedTablesTest(unittest.TestCase):
    def test_shipped_sources_validate(self):
        with tempfile.TemporaryDirectory() as tmp:
            problems, written = make_tables.build(TABLES_DIR, tmp)
            self.assertEqual([str(p) for p in problems], [])
            self.assertEqual(sorted(written), make_tables.find_sources(TABLES_DIR))

    def test_built_data_matches_sources(self):
        data_dir = os.environ.get("VSP_DATA_DIR")
        if not data_dir or not os.path.isdir(os.path.join(data_dir, "excel")):
            self.skipTest("VSP_DATA_DIR has no built excel folder")
        for rel in make_tables.find_sources(TABLES_DIR):
            with self.subTest(rel):
                lines, _ = tablelib.read_source(os.path.join(TABLES_DIR, rel))
                with open(os.path.join(data_dir, "excel", *rel.split("/")), "rb") as f:
                    self.assertEqual(f.read(), tablelib.convert(lines))


if __name__ == "__main__":
    unittest.main()
