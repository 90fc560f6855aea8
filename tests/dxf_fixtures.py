#!/usr/bin/python3
"""Writes DXF drawings with ezdxf, and the counts that ezdxf finds in them.

    dxf_fixtures.py OUTDIR [DXF...]

Writes OUTDIR/<name>.dxf for R12, R2000, R2010 and R2018, each in ASCII and
binary, copies the DXF files given after OUTDIR there, and writes
OUTDIR/counts.json: for each of those files, by its name, the objects that
ezdxf's reading of the file back counts, as [name, quantity, defined]. The counting below follows the program's rules over ezdxf's document
model, so that the program's own reading is checked against a reader that no
one here wrote. Exits 77 when this Python has no ezdxf.
"""
import json
import os
import re
import shutil
import sys

try:
    import ezdxf
except ImportError:
    if len(sys.argv) > 1 and os.path.exists(os.path.join(sys.argv[1], "counts.json")):
        os.remove(os.path.join(sys.argv[1], "counts.json"))  # no stale counts to compare with
    print("dxf_fixtures: skipped: /usr/bin/python3 has no ezdxf (Debian: python3-ezdxf)")
    sys.exit(77)

VERSIONS = ["R12", "R2000", "R2010", "R2018"]
XREF_FLAGS = 4 | 8


def decoded(name):
    """The name with its \\U+XXXX escapes expanded, which ezdxf leaves as they are."""
    units = re.split(r"\\U\+([0-9A-Fa-f]{4})", name)
    out = units[0]
    for i in range(1, len(units), 2):
        out += chr(int(units[i], 16)) + units[i + 1]
    return out


def fold(name):
    return "".join(c.upper() if "a" <= c <= "z" else c for c in name)


def is_object_name(name):
    key = fold(name)
    return not key.startswith("*") and key not in ("$MODEL_SPACE", "$PAPER_SPACE")


def grid(insert):
    columns = insert.dxf.get("column_count", 1)
    rows = insert.dxf.get("row_count", 1)
    return max(1, columns) * max(1, rows)


def counts(doc):
    """[name, quantity, defined] for every object, in the program's order."""
    definitions = {}  # key -> (spelling, block layout)
    order = []
    for block in doc.blocks:
        name = decoded(block.name)
        key = fold(name)
        if is_object_name(name) and key not in definitions:
            definitions[key] = (name, block)
            order.append(key)
    undefined = {}  # key -> spelling of the first placement
    undefined_order = []

    def placed(name):
        name = decoded(name)
        key = fold(name)
        if is_object_name(name) and key not in definitions and key not in undefined:
            undefined[key] = name
            undefined_order.append(key)

    children = {}  # key -> [(child key, count)]
    for key in order:
        name, block = definitions[key]
        children[key] = []
        if block.block.dxf.flags & XREF_FLAGS:
            continue
        for insert in block.query("INSERT"):
            placed(insert.dxf.name)
            children[key].append((fold(decoded(insert.dxf.name)), grid(insert)))
    quantity = {}
    for insert in doc.modelspace().query("INSERT"):
        placed(insert.dxf.name)
        key = fold(decoded(insert.dxf.name))
        quantity[key] = quantity.get(key, 0) + grid(insert)

    total = {}

    def total_of(key, depth=0):
        if depth > len(order) + 1:
            raise ValueError("a block contains itself")
        if key not in total:
            t = quantity.get(key, 0)
            for parent in order:
                for child, n in children[parent]:
                    if child == key:
                        t += total_of(parent, depth + 1) * n
            total[key] = t
        return total[key]

    listed = [[definitions[k][0], total_of(k), True] for k in order]
    listed += [[undefined[k], total_of(k), False] for k in undefined_order]
    return listed


def build(version):
    # ezdxf escapes a name outside the code page of an R2000 to R2004 file,
    # then refuses the escape when it reads the file back: such names go only
    # into R12 files (no block records) and UTF-8 ones.
    escaped_names = version != "R12"
    doc = ezdxf.new(version)
    chair = doc.blocks.new("Chair")
    chair.add_line((0, 0), (1, 0))
    lamp = doc.blocks.new("LAMP")
    lamp.add_circle((0, 0), 0.2)
    table = doc.blocks.new("Table")
    table.add_line((0, 0), (2, 0))
    grid_of_chairs = table.add_blockref("Chair", (0, -1))
    grid_of_chairs.dxf.column_count = 2
    grid_of_chairs.dxf.row_count = 2
    table.add_blockref("lamp", (1, 0))  # the same block, named in another case
    room = doc.blocks.new("Meeting Room North")  # longer than 8, with blanks
    room.add_blockref("Table", (0, 0))
    room.add_blockref("TABLE", (5, 0))
    room.add_blockref("Whiteboard", (9, 0))  # placed but never defined
    doc.blocks.new("Stühl_Ø").add_line((0, 0), (1, 1))  # in the Western code page
    if escaped_names:
        doc.blocks.new("桌子").add_line((0, 0), (1, 1))  # outside it: an escape before R2007
    doc.blocks.new("Spare")  # defined, never placed
    anonymous = doc.blocks.new_anonymous_block()
    anonymous.add_blockref("Chair", (0, 0))
    doc.add_xref_def("site.dxf", "XREF_SITE")

    msp = doc.modelspace()
    msp.add_blockref("Meeting Room North", (0, 0))
    msp.add_blockref("Meeting Room North", (0, 20))
    msp.add_blockref("chair", (3, 3))
    rows = msp.add_blockref("Table", (40, 0))
    rows.dxf.column_count = 3
    rows.dxf.row_count = 2
    msp.add_blockref("Stühl_Ø", (1, 1))
    if escaped_names:
        msp.add_blockref("桌子", (2, 2))
        msp.add_blockref("桌子", (3, 2))
    msp.add_blockref(anonymous.name, (5, 5))
    msp.add_blockref("XREF_SITE", (0, 0))
    msp.add_blockref("Whiteboard", (7, 7))
    msp.add_blockref("Plant", (8, 8))  # never defined, placed in model space only
    layout = doc.layout("Layout1")  # paper space: not counted
    layout.add_blockref("Chair", (0, 0))
    layout.add_blockref("Title Block", (0, 0))
    return doc


def main():
    if len(sys.argv) < 2:
        print("usage: dxf_fixtures.py OUTDIR [DXF...]", file=sys.stderr)
        return 2
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    files = []
    for version in VERSIONS:
        doc = build(version)
        for form in ("ascii", "bin"):
            path = os.path.join(out, f"{version.lower()}_{form}.dxf")
            if form == "bin":
                doc.saveas(path, fmt="bin")
            else:
                doc.saveas(path)
            files.append(path)
    for given in sys.argv[2:]:
        path = os.path.join(out, os.path.basename(given))
        shutil.copyfile(given, path)
        files.append(path)
    index = []
    for path in files:
        doc = ezdxf.readfile(path)
        index.append({"file": os.path.basename(path), "objects": counts(doc)})
    with open(os.path.join(out, "counts.json"), "w", encoding="utf-8") as f:
        json.dump(index, f, ensure_ascii=True, indent=1)
    print(f"dxf_fixtures: {len(index)} drawings and their counts in {out}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
