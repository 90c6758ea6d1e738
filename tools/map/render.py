"""Overview pictures of the mansion, one PNG per storey, for review.

Each storey is drawn from above like the game's top view: the floor level,
then the wall level over it (walls, furniture, doors, people), then the
objects lying on the floor. Fion's road is drawn as a line from target to
target (stair warps dashed) with the road codes as small labels. Tile
pictures come from <data>/graphics/map/ when the graphics step has made
them; otherwise each code gets a flat colour.
"""
import os

from PIL import Image, ImageDraw

from mapsrc import W, H, idx

T = 24   # pixels per cell in the overview

ML_PIC = {
    1: "タイル1", 2: "床1", 3: "床2", 4: "絨毯1", 5: "床スイッチ1", 6: "押された床スイッチ1",
    7: "霊床スイッチ1", 8: "押された霊床スイッチ1", 9: "回転スイッチ1", 10: "押された回転スイッチ1",
    11: "絨毯2", 12: "畳1", 13: "畳2", 14: "畳3", 15: "スイッチ右", 16: "スイッチ左", 17: "スイッチ上",
    18: "スイッチ下", 19: "霊床スイッチ1", 20: "霊床スイッチ1", 101: "番兵", 102: "ブロック1",
    103: "箪笥1", 104: "テーブル右1", 105: "テーブル左1", 106: "テーブル中1", 111: "壷1",
    112: "トップ柵1", 113: "トップ柵2", 114: "イス1", 115: "イス2", 116: "イス3", 117: "イス4",
    122: "本棚", 123: "本棚2", 124: "本棚3", 125: "本棚", 126: "本棚2", 127: "本棚3",
    128: "机左上", 129: "机上", 130: "机右上", 131: "机左下", 132: "机下", 133: "机右下", 134: "椅子",
    135: "棺1", 136: "棺2",
}
for _c in (107, 108, 109, 110, 118, 119, 120, 121, 137, 138, 139, 140):
    ML_PIC[_c] = "壁2"

CL_PIC = {
    93: "梯子1", 94: "梯子1_2", 95: "ランタン", 96: "消えてるランタン", 99: "ダークマター",
    122: "額縁1", 123: "ドア1", 124: "開いたドア1", 125: "ドア2", 126: "開いたドア2",
    127: "銃座1", 128: "銃座2", 129: "銃座3", 130: "銃座4", 131: "霊壁1", 132: "霊壁1_2",
    133: "霊レバー1", 134: "霊押されたレバー1", 135: "鉄格子", 136: "鉄格子2", 137: "執事2",
    141: "館主", 145: "囚人", 300: "トロフィー1", 301: "霊鍵1", 302: "鈴", 304: "自分の日記",
    442: "父の日記", 444: "花束",
}
for _c in range(200, 212):
    CL_PIC[_c] = "メモ1"

# objects without a picture: a letter on a coloured disc
CL_MARK = {97: ("g", (170, 200, 255)), 98: ("C", (200, 60, 60)), 100: ("S", (255, 255, 120)),
           400: ("", (90, 200, 120)), 402: ("L", (220, 140, 60)), 405: ("·", (255, 120, 200)),
           406: ("6", (255, 120, 200)), 407: ("", (60, 160, 220)), 408: ("!", (255, 80, 80)),
           409: ("c", (230, 120, 120)), 410: ("T", (230, 90, 90)), 412: ("b", (240, 220, 90)),
           413: ("s", (200, 160, 120)), 414: ("A", (255, 140, 40)), 418: ("B", (255, 140, 40)),
           443: ("D", (240, 200, 220)), 446: ("X", (255, 60, 60))}


def _flat(code):
    if code == 0:
        return None
    if code > 100:
        return (70 + code % 5 * 10, 60, 80)
    return (150, 130, 100)


class Pictures:
    def __init__(self, data_dir):
        self.dir = os.path.join(data_dir, "graphics", "map") if data_dir else None
        self.cache = {}

    def get(self, name):
        if name not in self.cache:
            im = None
            if self.dir:
                path = os.path.join(self.dir, name + ".png")
                if os.path.exists(path):
                    im = Image.open(path).convert("RGBA").resize((T, T), Image.NEAREST)
            self.cache[name] = im
        return self.cache[name]


def _tile(img, pics, name, colour, x, y):
    im = pics.get(name) if name else None
    if im is not None:
        img.alpha_composite(im, (x, y))
    elif colour:
        ImageDraw.Draw(img).rectangle((x, y, x + T - 1, y + T - 1), fill=colour + (255,))


def render_storey(m, floor, title, pics, legs, out_path):
    wl = floor - 1
    img = Image.new("RGBA", (W * T, H * T + 20), (12, 12, 24, 255))
    d = ImageDraw.Draw(img)
    for r in range(H):
        for c in range(W):
            x, y = c * T, r * T + 20
            f = m.ml[idx(c, r, floor)]
            if f:
                _tile(img, pics, ML_PIC.get(f), _flat(f), x, y)
            else:
                below = next((m.ml[idx(c, r, k)] for k in range(floor + 1, 20) if m.ml[idx(c, r, k)]), 0)
                d.rectangle((x, y, x + T - 1, y + T - 1), fill=(0, 0, 0, 255) if not below else (30, 25, 45, 255))
            w = m.ml[idx(c, r, wl)]
            if w:
                _tile(img, pics, ML_PIC.get(w), _flat(w), x, y)
            for lv in (wl, floor):
                k = m.cl[idx(c, r, lv)]
                if not k:
                    continue
                if k in CL_PIC:
                    _tile(img, pics, CL_PIC[k], (200, 200, 200), x, y)
                elif k in CL_MARK or k >= 400:
                    label, col = CL_MARK.get(k, ("t", (120, 200, 255)))
                    if k in (400, 407):
                        d.rectangle((x + 7, y + 7, x + T - 8, y + T - 8), outline=col + (255,))
                    else:
                        d.ellipse((x + 4, y + 4, x + T - 5, y + T - 5), fill=col + (200,))
                        d.text((x + 8, y + 5), label, fill=(0, 0, 0, 255))
    for (x0, y0, l0), (x1, y1, l1), kind in legs:
        if l0 != floor and l1 != floor:
            continue
        a = (x0 / 48 * T, y0 / 48 * T + 20)
        b = (x1 / 48 * T, y1 / 48 * T + 20)
        col = {"walk": (255, 220, 60), "warp": (120, 255, 255), "maze": (255, 120, 255),
               "wallwalk": (255, 120, 255)}[kind]
        if kind == "walk" and l0 == l1 == floor:
            d.line((a, b), fill=col + (255,), width=2)
        else:
            d.line((a, b), fill=col + (160,), width=1)
            d.ellipse((b[0] - 3, b[1] - 3, b[0] + 3, b[1] + 3), outline=col + (255,))
    for r in range(H):
        for c in range(W):
            v = m.rl[idx(c, r, floor)]
            if v:
                d.text((c * T + 1, r * T + 20), str(v), fill=(255, 255, 255, 255))
    d.text((4, 4), f"{title}: floor level {floor}, walls at {wl}", fill=(255, 255, 255, 255))
    img.convert("RGB").save(out_path)


STOREYS = [(2, "attic"), (4, "2F"), (8, "1F"), (12, "B1F"), (15, "B2F"), (18, "B3F")]


def render_all(m, data_dir, out_dir, legs):
    os.makedirs(out_dir, exist_ok=True)
    pics = Pictures(data_dir)
    paths = []
    for floor, title in STOREYS:
        path = os.path.join(out_dir, f"{title}.png")
        render_storey(m, floor, title, pics, legs, path)
        paths.append(path)
    return paths
