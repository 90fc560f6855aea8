#!/usr/bin/python3
"""mkdxf_plan: writes a realistic R2018 floor plan for the benchmark, drawn
with ezdxf (Debian's python3-ezdxf), and prints the counts a reader must find
in it, one "NAME QUANTITY" line per block in the order the drawing defines
them.

    /usr/bin/python3 tools/mkdxf_plan.py ascii|binary BYTES OUTPUT

One copy of the plan has 30 layers, 40 blocks nested three deep and about
41,000 entities in a floor plan's mix (lines, polylines, text, arcs,
multi-line text, dimensions, hatches and 4% block placements, some with
extended data) and an OBJECTS section. The drawing is scaled to about BYTES
(for the ASCII form; the binary form holds the same groups) by repeating the
entities and objects of the copy with fresh handles.
"""
import io
import random
import sys

import ezdxf
from ezdxf.lldxf.tagger import ascii_tags_loader
from ezdxf.lldxf.tagwriter import BinaryTagWriter
from ezdxf.lldxf.types import BINARY_DATA

ENTITIES_PER_COPY = 41000
LEVELS = (8, 12, 20)  # blocks at each depth: 40 in all


def make_plan():
    rng = random.Random(24)
    doc = ezdxf.new("R2018")
    doc.appids.add("TARVELD_BENCH")
    layers = ["A-WALL-%02d" % i for i in range(30)]
    for name in layers:
        doc.layers.add(name)
    names = []
    for depth, count in enumerate(LEVELS):
        for i in range(count):
            name = "Level%d-Part_%02d" % (depth, i)
            block = doc.blocks.new(name)
            block.add_lwpolyline([(0, 0), (1, 0), (1, 1), (0, 1)], close=True)
            block.add_line((0, 0), (1, 1))
            block.add_circle((0.5, 0.5), 0.25)
            names.append((depth, name, block))
    children = {}
    for depth, name, block in names:
        if depth + 1 < len(LEVELS):
            below = [n for d, n, _ in names if d == depth + 1]
            picked = [below[(hash(name) + k) % len(below)] for k in range(2)]
            for k, child in enumerate(picked):
                block.add_blockref(child, (k, 0))
            children[name] = picked
    top = [n for d, n, _ in names if d == 0]
    msp = doc.modelspace()
    model = {}
    for i in range(ENTITIES_PER_COPY):
        layer = layers[i % len(layers)]
        x, y = rng.uniform(0, 500), rng.uniform(0, 300)
        kind = rng.random()
        attribs = {"layer": layer}
        if kind < 0.04:
            name = top[i % len(top)] if i % 3 else names[8 + i % 32][1]
            e = msp.add_blockref(name, (x, y), dxfattribs=attribs)
            model[name] = model.get(name, 0) + 1
        elif kind < 0.40:
            e = msp.add_line((x, y), (x + 3, y + 1), dxfattribs=attribs)
        elif kind < 0.62:
            e = msp.add_lwpolyline([(x, y), (x + 2, y), (x + 2, y + 2), (x, y + 2)],
                                   close=True, dxfattribs=attribs)
        elif kind < 0.75:
            e = msp.add_text("Room %d" % i, dxfattribs=attribs)
            e.set_placement((x, y))
        elif kind < 0.87:
            e = msp.add_arc((x, y), 1.5, 0, 90, dxfattribs=attribs)
        elif kind < 0.93:
            e = msp.add_mtext("Note %d\\Pfloor finish" % i, dxfattribs=attribs)
        elif kind < 0.97:
            dim = msp.add_linear_dim(base=(x, y + 2), p1=(x, y), p2=(x + 4, y),
                                     dxfattribs=attribs)
            dim.render()
            continue
        else:
            e = msp.add_hatch(color=2, dxfattribs=attribs)
            e.paths.add_polyline_path([(x, y), (x + 1, y), (x + 1, y + 1)], is_closed=True)
        if i % 7 == 0:
            e.set_xdata("TARVELD_BENCH", [(1000, "tag %d" % i), (1070, i % 100)])
    # Application data, as much as a third of a real plan's file.
    for i in range(ENTITIES_PER_COPY):
        xrecord = doc.rootdict.add_xrecord("BENCH_%05d" % i)
        xrecord.extend([(1, "record %d" % i), (40, i * 0.5), (90, i), (1, "x" * 24),
                        (10, (i, i + 1, 0)), (70, i % 7), (1, "finish %d" % (i % 13))])
    return doc, names, children, model


def quantities(names, children, model, copies):
    """Each block's quantity, in the order the drawing defines them."""
    total = {name: model.get(name, 0) * copies for _, name, _ in names}
    for depth in range(len(LEVELS)):
        for d, name, _ in names:
            if d == depth:
                for child in children.get(name, []):
                    total[child] += total[name]
    return total


def section_range(tags, name):
    """The index of the first tag in the section and that of its ENDSEC."""
    for i in range(1, len(tags)):
        if tags[i] == (2, name) and tags[i - 1] == (0, "SECTION"):
            for j in range(i + 1, len(tags)):
                if tags[j] == (0, "ENDSEC"):
                    return i + 1, j
    sys.exit("mkdxf_plan: no %s section" % name)


def defined_order(tags):
    """The names of the blocks in the order BLOCKS defines them."""
    first, last = section_range(tags, "BLOCKS")
    order, in_block = [], False
    for code, value in tags[first:last]:
        if code == 0:
            in_block = value == "BLOCK"
        elif code == 2 and in_block:
            order.append(value)
            in_block = False
    return order


class encoder:
    def __init__(self, binary):
        self.binary = binary
        self.stream = io.BytesIO()
        self.writer = BinaryTagWriter(self.stream, dxfversion="AC1032")

    def __call__(self, code, value):
        if not self.binary:
            return ("%3d\n%s\n" % (code, value)).encode("utf-8")
        if code == 999:
            return b""
        self.stream.seek(0)
        self.stream.truncate()
        self.writer.write_tag2(code, bytes.fromhex(value) if code in BINARY_DATA else value)
        return self.stream.getvalue()

    def handle_code(self):
        return b"\x05\x00" if self.binary else b"  5\n"

    def end(self):
        return b"\x00" if self.binary else b"\n"


def pieces_between_handles(part, encode):
    """A repeated part as the bytes between its handles' values."""
    pieces, current = [], bytearray()
    for code, value in part:
        if code == 5:
            pieces.append(bytes(current + encode.handle_code()))
            current = bytearray()
        else:
            current += encode(code, value)
    pieces.append(bytes(current))
    return pieces


def main():
    if len(sys.argv) != 4 or sys.argv[1] not in ("ascii", "binary"):
        sys.exit("usage: mkdxf_plan.py ascii|binary BYTES OUTPUT")
    wanted = int(sys.argv[2])
    doc, names, children, model = make_plan()
    text = io.StringIO()
    doc.write(text)
    tags = [(t.code, t.value) for t in ascii_tags_loader(io.StringIO(text.getvalue()))]
    e_first, e_last = section_range(tags, "ENTITIES")
    o_first, o_last = section_range(tags, "OBJECTS")
    # The root dictionary, the first object, stays once.
    o_first = next(i for i in range(o_first + 1, o_last) if tags[i][0] == 0)
    parts = [tags[:e_first], tags[e_first:e_last], tags[e_last:o_first], tags[o_first:o_last],
             tags[o_last:]]
    ascii = encoder(False)
    size = [sum(len(ascii(c, v)) for c, v in part) for part in parts]
    copies = max(1, (wanted - size[0] - size[2] - size[4]) // (size[1] + size[3]))
    encode = encoder(sys.argv[1] == "binary")
    handle = 0x100000
    with open(sys.argv[3], "wb") as out:
        if encode.binary:
            out.write(b"AutoCAD Binary DXF\r\n\x1a\x00")
        for k, part in enumerate(parts):
            if k % 2 == 0:
                out.write(b"".join(encode(c, v) for c, v in part))
                continue
            pieces = pieces_between_handles(part, encode)
            for _ in range(copies):
                chunk = [pieces[0]]
                for piece in pieces[1:]:
                    chunk.append(b"%X" % handle + encode.end() + piece)
                    handle += 1
                out.write(b"".join(chunk))
    total = quantities(names, children, model, copies)
    for name in defined_order(tags):
        if total.get(name, 0) > 0:
            print(name, total[name])


if __name__ == "__main__":
    main()
