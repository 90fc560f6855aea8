#!/usr/bin/python3
"""Writes examples/OFFICE3.DXF, the third floor of the example office, with
ezdxf (Debian's python3-ezdxf): blocks within blocks, a grid of lamps, a
name longer than 8 characters and one outside ASCII, a paper-space desk that
does not count.

    /usr/bin/python3 examples/office_dxf.py examples/OFFICE3.DXF
"""
import sys

import ezdxf


def main():
    doc = ezdxf.new("R2010")
    chair = doc.blocks.new("Chair")
    chair.add_circle((0, 0), 0.25)
    desk = doc.blocks.new("Desk")
    desk.add_lwpolyline([(0, 0), (1.6, 0), (1.6, 0.8), (0, 0.8)], close=True)
    desk.add_blockref("Chair", (0.8, -0.4))
    table = doc.blocks.new("Meeting table, oak")
    table.add_lwpolyline([(0, 0), (3, 0), (3, 1.2), (0, 1.2)], close=True)
    for x in (0.5, 1.5, 2.5):
        table.add_blockref("Chair", (x, -0.4))
        table.add_blockref("Chair", (x, 1.6))
    lamp = doc.blocks.new("Lamp")
    lamp.add_circle((0, 0), 0.1)
    plant = doc.blocks.new("Pflanze groß")
    plant.add_circle((0, 0), 0.3)

    msp = doc.modelspace()
    for i in range(8):
        msp.add_blockref("Desk", (i * 2.0, 0))
    msp.add_blockref("Meeting table, oak", (0, 6))
    grid = msp.add_blockref("Lamp", (0, 10))
    grid.dxf.column_count = 4
    grid.dxf.row_count = 3
    grid.dxf.column_spacing = 3
    grid.dxf.row_spacing = 3
    msp.add_blockref("Pflanze groß", (20, 0))
    msp.add_blockref("PRINTER", (22, 0))
    doc.layouts.get("Layout1").add_blockref("Desk", (0, 0))
    doc.saveas(sys.argv[1])


if __name__ == "__main__":
    main()
