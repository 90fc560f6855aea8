#!/usr/bin/python3
"""What a CAD bill carries: -A attribute values, -L layer patterns, -V
visible layers and -N assembly modes, on DXF drawings that ezdxf writes here
and now, in a temporary directory.

    cad_bill_test.py TARVELD [DXF...]

For every drawing and every set of options, the built program's JSON and CSV
bills, read back with Python's json and csv modules, must hold what a short
reference walk finds in the same file as ezdxf reads it back: its INSERTs,
their ATTRIBs, the blocks' ATTDEFs and the layer table. The drawings are a
hand-made office (attributes from ATTRIBs and from constant and default
ATTDEFs, nested attributed blocks, frozen and off layers, layer 0 inside
blocks, assemblies three deep), seeded random ones, and the real drawings
given after TARVELD (written by other programs). Exits 77 (skipped) without
ezdxf.
"""
import csv
import io
import json
import os
import random
import subprocess
import sys
import tempfile

try:
    import ezdxf
except ImportError:
    print("cad_bill_test: skipped: /usr/bin/python3 has no ezdxf (Debian: python3-ezdxf)")
    sys.exit(77)


def fold(text):
    return "".join(c.upper() if "a" <= c <= "z" else c for c in text)


def glob(pattern, text):
    """fnmatch without its [] sets, a to z folded."""
    pattern, text = fold(pattern), fold(text)
    if not pattern:
        return not text
    if pattern[0] == "*":
        return any(glob(pattern[1:], text[i:]) for i in range(len(text) + 1))
    if not text:
        return False
    return (pattern[0] == "?" or pattern[0] == text[0]) and glob(pattern[1:], text[1:])


def layer_passes(layer, patterns):
    including = [p for p in patterns if not p.startswith("!")]
    if any(glob(p[1:], layer) for p in patterns if p.startswith("!")):
        return False
    return not including or any(glob(p, layer) for p in including)


class Reference:
    """The rules of the bill, walked over ezdxf's reading of the drawing."""

    def __init__(self, path, tags, patterns, visible, mode, prices):
        doc = ezdxf.readfile(path)
        self.tags, self.patterns, self.visible, self.mode = tags, patterns, visible, mode
        self.prices = {fold(k): v for k, v in prices.items()}
        self.layers = {}
        for layer in doc.layers:
            self.layers.setdefault(fold(layer.dxf.name), (layer.is_frozen(), layer.is_off()))
        self.blocks = {}  # folded name -> (name, [placement], {tag: default})
        self.order = []
        self.first = {}  # (block key, values) -> position in the file
        for block in doc.blocks:
            if block.name.startswith("*"):
                continue
            key = fold(block.name)
            defaults = {}
            for attdef in block.query("ATTDEF"):
                defaults.setdefault(fold(attdef.dxf.tag), attdef.dxf.text)
            self.blocks[key] = (block.name, [], defaults)
            self.order.append(key)
        for block in doc.blocks:
            if not block.name.startswith("*"):
                self.blocks[fold(block.name)][1].extend(self.placements(block))
        self.model = self.placements(doc.modelspace())

    def placements(self, layout):
        out = []
        for insert in layout.query("INSERT"):
            key = fold(insert.dxf.name)
            carried = {}
            for attrib in insert.attribs:
                text = attrib.dxf.text
                if attrib.has_embedded_mtext_entity:
                    text = attrib.plain_mtext().replace("\n", " ")
                carried.setdefault(fold(attrib.dxf.tag), text)
            defaults = self.blocks[key][2]
            values = tuple(carried.get(fold(t), defaults.get(fold(t))) for t in self.tags)
            count = max(1, insert.dxf.get("column_count", 1)) * max(1, insert.dxf.get("row_count", 1))
            self.first.setdefault((key, values), len(self.first))
            out.append((key, insert.dxf.layer, values, count))
        return out

    def flags(self, layer):
        return self.layers.get(fold(layer), (False, False))

    def exists(self, layer):
        return layer_passes(layer, self.patterns) and not (self.visible and self.flags(layer)[0])

    def listable(self, layer):
        return self.exists(layer) and not (self.visible and self.flags(layer)[1])

    def holds_listable(self, key, layer):
        for child, child_layer, _, _ in self.blocks[key][1]:
            taken = layer if child_layer == "0" else child_layer
            if self.exists(taken) and (self.listable(taken) or self.holds_listable(child, taken)):
                return True
        return False

    def item(self, key, values):
        name = self.blocks[key][0]
        if all(v is None for v in values):
            return name
        return name + " [" + ", ".join(v or "" for v in values) + "]"

    def price(self, key, values):
        for text in (self.item(key, values), self.blocks[key][0]):
            if fold(text) in self.prices:
                return self.prices[fold(text)]
        return None

    def bill(self):
        quantities = {}

        def visit(key, layer, values, quantity):
            if not self.exists(layer):
                return
            listable = self.listable(layer)
            priced = self.mode == "kits" and self.price(key, values) is not None
            listed = listable
            if self.mode in ("parts", "kits"):
                listed = listable and (priced or not self.holds_listable(key, layer))
            if listed:
                quantities[(key, values)] = quantities.get((key, values), 0) + quantity
            if self.mode == "top" or (listed and priced):
                return
            for child, child_layer, child_values, count in self.blocks[key][1]:
                visit(child, layer if child_layer == "0" else child_layer, child_values,
                      quantity * count)

        for key, layer, values, count in self.model:
            visit(key, layer, values, count)
        listed = sorted(quantities, key=lambda kv: (self.order.index(kv[0]), self.first[kv]))
        return [(self.blocks[k][0], v, min(quantities[(k, v)], 2**64 - 1), self.price(k, v))
                for k, v in listed]


def run(tarveld, work, args):
    done = subprocess.run([tarveld] + args, cwd=work, stdin=subprocess.DEVNULL,
                          stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=60)
    return done.returncode, done.stdout.decode("utf-8"), done.stderr.decode("utf-8")


def option_args(tags, patterns, visible, mode):
    args = []
    if tags:
        args.append("-A" + ",".join(tags))
    if patterns is not None:
        args.append("-L" + ",".join(patterns))
    if visible:
        args.append("-V")
    if mode != "all" or len(args) % 2:  # -Nall now and then, to show it is the default
        args.append("-N" + mode)
    return args


def check(tarveld, work, drawing, prices, tags, patterns, visible, mode):
    """The failures of one drawing under one set of options."""
    want = Reference(os.path.join(work, drawing), tags, patterns or [], visible, mode,
                     prices).bill()
    args = [drawing, "-Cprices.dat"] + option_args(tags, patterns, visible, mode)
    failures = []
    status, out, err = run(tarveld, work, args + ["-Fjson"])
    got = None
    if status == 0:
        got = []
        for i in json.loads(out)["items"]:
            values = tuple(i["attributes"][t] for t in tags) if tags else ()
            got.append((i["item"], values, i["quantity"], i["unit_cost"]))
    want_items = [(item_text(name, values), values, quantity, price)
                  for name, values, quantity, price in want]
    if got != want_items:
        failures.append("%s -Fjson: status %d %s\n  want %s\n  got  %s"
                        % (" ".join(args), status, err, want_items, got))
    status, out, err = run(tarveld, work, args + ["-Fcsv"])
    rows = list(csv.reader(io.StringIO(out, newline=""))) if status == 0 else None
    want_rows = [["quantity", "item"] + tags + ["unit_cost", "total"]]
    for name, values, quantity, price in want:
        cost = "" if price is None else format_number(price)
        total = "" if price is None else format_number(price * quantity)
        want_rows.append([str(quantity), name] + [v or "" for v in values] + [cost, total])
    if rows != want_rows:
        failures.append("%s -Fcsv: status %d %s\n  want %s\n  got  %s"
                        % (" ".join(args), status, err, want_rows, rows))
    return failures


def check_paths_agree(tarveld, work, drawing):
    """A plain count lists the objects as counted, with no nesting kept; the
    same bill through the listing's flow (-L* lets every layer pass) must
    match it byte for byte, account and status included."""
    failures = []
    for fmt in ("-Ftext", "-Fcsv", "-Fjson"):
        for strict in ([], ["-S"]):
            args = [drawing, "-Cprices.dat", fmt] + strict
            plain = run(tarveld, work, args)
            listed = run(tarveld, work, args + ["-L*"])
            if plain != listed:
                failures.append("%s: the plain count and -L* differ\n  plain %s\n  -L*   %s"
                                % (" ".join(args), plain, listed))
    return failures


def item_text(name, values):
    if all(v is None for v in values):
        return name
    return name + " [" + ", ".join(v or "" for v in values) + "]"


def format_number(x):
    return repr(int(x)) if float(x).is_integer() and abs(x) < 1e15 else repr(float(x))


def office(path, version, fmt="asc"):
    """Chairs with part numbers and colours, desks holding chairs, workstations
    holding desks, a room holding workstations; layers frozen and off."""
    doc = ezdxf.new(version)
    doc.layers.add("DEMOLISH").freeze()
    doc.layers.add("EXISTING")
    doc.layers.add("FURN-NEW")
    doc.layers.add("FURN-OFF").off()
    doc.layers.add("LIGHTS")
    chair = doc.blocks.new("CHAIR")
    chair.add_circle((0, 0), 0.25)
    chair.add_attdef("PART", (0, 0), text="P-000")
    chair.add_attdef("COLOR", (0, 0.5), text="grey")
    maker = chair.add_attdef("MAKER", (0, 1), text="Acme")
    maker.dxf.flags = 2  # constant: no placement carries it
    desk = doc.blocks.new("DESK")
    seat = desk.add_blockref("CHAIR", (0, -0.5))
    seat.add_attrib("PART", "P-200")
    desk.add_blockref("LAMP", (0, 0), dxfattribs={"layer": "LIGHTS"})
    doc.blocks.new("LAMP").add_circle((0, 0), 0.1)
    station = doc.blocks.new("WORKSTATION")
    station.add_blockref("DESK", (0, 0))
    station.add_blockref("CHAIR", (2, 0), dxfattribs={"layer": "FURN-NEW"}).add_attrib(
        "part", "P-100")
    room = doc.blocks.new("ROOM")
    grid = room.add_blockref("WORKSTATION", (0, 0))
    grid.dxf.column_count, grid.dxf.row_count = 2, 2
    room.add_blockref("WORKSTATION", (9, 0), dxfattribs={"layer": "FURN-OFF"})
    msp = doc.modelspace()
    msp.add_blockref("ROOM", (0, 0), dxfattribs={"layer": "FURN-NEW"})
    msp.add_blockref("ROOM", (0, 20), dxfattribs={"layer": "EXISTING"})
    msp.add_blockref("DESK", (30, 0), dxfattribs={"layer": "DEMOLISH"})
    for colour in ("blue", "red", "blue", "", "navy \"dark\", matte"):
        c = msp.add_blockref("CHAIR", (40, 0), dxfattribs={"layer": "FURN-NEW"})
        c.add_attrib("PART", "P-100")
        c.add_attrib("COLOR", colour)
    msp.add_blockref("CHAIR", (41, 0))
    if doc.dxfversion >= "AC1021":
        note = doc.blocks.new("SIGN")
        note.add_attdef("PART", (0, 0), text="S-1")
        sign = msp.add_blockref("SIGN", (50, 0))
        attrib = sign.add_attrib("NOTE", "first line")
        mtext = ezdxf.entities.MText.new(dxfattribs={"insert": (0, 0)})
        mtext.text = "first line\\Psecond line"
        attrib.embed_mtext(mtext)
    doc.saveas(path, fmt=fmt)


def random_drawing(path, seed):
    """Blocks that place earlier ones on random layers with random values."""
    rng = random.Random(seed)
    doc = ezdxf.new(rng.choice(["R2000", "R2010", "R2018"]))
    layers = ["0", "A", "B-NEW", "C-OLD", "D"]
    for name in layers[1:]:
        layer = doc.layers.add(name)
        if rng.random() < 0.3:
            layer.freeze()
        if rng.random() < 0.3:
            layer.off()
    names = ["P%d" % i for i in range(7)]
    for i, name in enumerate(names):
        block = doc.blocks.new(name)
        block.add_point((0, 0))
        if rng.random() < 0.5:
            block.add_attdef("TAG", (0, 0), text=rng.choice(["x", "y", ""]))
        for _ in range(rng.randrange(4) if i else 0):
            place(rng, block, rng.choice(names[:i]), layers)
    msp = doc.modelspace()
    for _ in range(rng.randrange(3, 9)):
        place(rng, msp, rng.choice(names), layers)
    doc.saveas(path)


def place(rng, layout, name, layers):
    insert = layout.add_blockref(name, (0, 0), dxfattribs={"layer": rng.choice(layers)})
    if rng.random() < 0.3:
        insert.dxf.column_count, insert.dxf.row_count = rng.randrange(1, 4), rng.randrange(1, 3)
    if rng.random() < 0.5:
        insert.add_attrib(rng.choice(["TAG", "tag", "OTHER"]), rng.choice(["x", "z", ""]))


def check_messages(tarveld, work):
    """An unknown mode, a legacy drawing, and -O with -A."""
    failures = []
    legacy = os.path.join(work, "PLAN.DWG")
    with open(legacy, "wb") as f:
        f.write(b"PLAN" + bytes(183))  # a header with no groups and no definitions
    open(os.path.join(work, "none.dat"), "w").close()
    cases = [
        (["office-R2018.dxf", "-Nx"], 1, "",
         "tarveld: unknown assembly mode 'x' (all, top, parts or kits)\n"),
        (["office-R2018.dxf", "-O", "-NKIT"], 1, "",
         "tarveld: unknown assembly mode 'KIT' (all, top, parts or kits)\n"),
        (["PLAN.DWG", "-Cnone.dat", "-Fcsv", "-Acolour", "-V", "-NKITS"], 0,
         "quantity,item,unit_cost,total\r\n",
         "tarveld: PLAN.DWG: -A, -V and -N have no effect on a legacy drawing\n"
         "tarveld: PLAN.DWG: no object is placed in the drawing\n"),
        (["PLAN.DWG", "-O", "-L!DEMO*"], 0, "",
         "tarveld: PLAN.DWG: -L has no effect on a legacy drawing\n"),
        # -O writes every item text the drawing names, whatever -L, -V and -N say.
        (["office-R2018.dxf", "-O", "-Apart", "-V", "-Ntop"], 0,
         "CHAIR [P-200]\n0\nCHAIR [P-100]\n0\nCHAIR [P-000]\n0\nDESK\n0\nLAMP\n0\n"
         "WORKSTATION\n0\nROOM\n0\nSIGN [S-1]\n0\n", ""),
    ]
    for args, status, out, err in cases:
        got = run(tarveld, work, args)
        if got != (status, out, err):
            failures.append("%s: want %r\n  got  %r" % (" ".join(args), (status, out, err), got))
    return failures


def main():
    tarveld = sys.argv[1]
    failures = []
    checks = 0
    option_sets = [
        ([], None, False, "all"), (["PART", "color"], None, False, "all"), (["maker", "COLOR"], None, False, "all"),
        (["color"], None, False, "all"), ([], None, True, "all"),
        ([], ["!DEMO*", "!EXIST*"], False, "all"), ([], ["furn*", "0"], False, "all"),
        ([], [], False, "all"), ([], None, False, "top"), ([], None, False, "parts"),
        ([], None, False, "kits"), (["PART"], None, True, "kits"),
        (["PART", "NOTE"], ["!DEMO*"], False, "parts"), (["COLOR"], ["*NEW", "0"], True, "top"),
        ([], ["*"], True, "parts"),
    ]
    office_prices = {"WORKSTATION": 900, "CHAIR": 85, "CHAIR [P-100, grey]": 99, "CHAIR [P-100, blue]": 95, "LAMP": 40,
                     "chair [P-200]": 70, "SIGN": 12.5}
    random_prices = {"P1": 3, "P4": 10, "P2 [x]": 7, "P5 [z]": 2}
    with tempfile.TemporaryDirectory() as work:
        drawings = []
        for version, fmt in (("R12", "asc"), ("R2000", "asc"), ("R2018", "asc"), ("R12", "bin"),
                             ("R2018", "bin")):
            name = "office-%s%s.dxf" % (version, "-bin" if fmt == "bin" else "")
            office(os.path.join(work, name), version, fmt)
            drawings.append((name, office_prices, option_sets))
        random_sets = [([], None, False, "all"), (["TAG"], None, True, "all"),
                       ([], None, True, "parts"), (["tag"], ["!C*"], True, "kits"),
                       ([], ["?-*"], False, "kits"), (["TAG"], None, False, "top")]
        for seed in range(12):
            name = "random-%d.dxf" % seed
            random_drawing(os.path.join(work, name), seed)
            drawings.append((name, random_prices, random_sets))
        real_sets = [([], None, False, "all"), (["NAME"], None, True, "all"),
                     ([], ["!0"], True, "parts"), ([], ["*"], False, "top")]
        for path in sys.argv[2:]:
            name = os.path.basename(path)
            with open(path, "rb") as f, open(os.path.join(work, name), "wb") as g:
                g.write(f.read())
            drawings.append((name, {}, real_sets))
        for name, prices, sets in drawings:
            with open(os.path.join(work, "prices.dat"), "w", encoding="utf-8") as f:
                for item, price in prices.items():
                    f.write("%s\n%s\n" % (item, price))
            for tags, patterns, visible, mode in sets:
                checks += 1
                failures += check(tarveld, work, name, prices, tags, patterns, visible, mode)
            checks += 1
            failures += check_paths_agree(tarveld, work, name)
        failures += check_messages(tarveld, work)
    for failure in failures:
        print("FAIL " + failure)
    print("%d option sets checked, %d failures" % (checks, len(failures)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
