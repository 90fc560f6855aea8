#!/usr/bin/python3
"""Writes examples/OFFICE3.DXF, the third floor of the example office, with
ezdxf (Debian's python3-ezdxf): blocks within blocks, a grid of lamps, a
name longer than 8 characters and one outside ASCII, a paper-space desk that
does not count; chairs whose attributes carry a part number and a colour
(from ATTRIBs, from a default ATTDEF and from a constant one); workstations,
an assembly three deep (workstation, desk, chair) and a reception corner
that has no price of its own; desks to be taken out on
a frozen layer DEMOLISH, cabinets that stay on a layer EXISTING that is off.

    /usr/bin/python3 examples/office_dxf.py examples/OFFICE3.DXF
"""
import sys

import ezdxf


def main():
    doc = ezdxf.new("R2010")
    doc.layers.add("NEW")
    doc.layers.add("DEMOLISH").freeze()
    doc.layers.add("EXISTING").off()
    doc.layers.add("LIGHTING")

    chair = doc.blocks.new("Chair")
    chair.add_circle((0, 0), 0.25)
    chair.add_attdef("PART", (0, 0.3), text="CH-1")
    chair.add_attdef("COLOUR", (0, 0.6), text="black")
    maker = chair.add_attdef("MAKER", (0, 0.9), text="Stuhlwerk")
    maker.dxf.flags = 2  # constant: the same for every chair
    desk = doc.blocks.new("Desk")
    desk.add_lwpolyline([(0, 0), (1.6, 0), (1.6, 0.8), (0, 0.8)], close=True)
    desk.add_blockref("Chair", (0.8, -0.4))
    table = doc.blocks.new("Meeting table, oak")
    table.add_lwpolyline([(0, 0), (3, 0), (3, 1.2), (0, 1.2)], close=True)
    for x in (0.5, 1.5, 2.5):
        for y in (-0.4, 1.6):
            seat = table.add_blockref("Chair", (x, y))
            seat.add_attrib("COLOUR", "red", (x, y + 0.6))
    lamp = doc.blocks.new("Lamp")
    lamp.add_circle((0, 0), 0.1)
    plant = doc.blocks.new("Pflanze groß")
    plant.add_circle((0, 0), 0.3)
    monitor = doc.blocks.new("Monitor")
    monitor.add_lwpolyline([(0, 0), (0.5, 0), (0.5, 0.1), (0, 0.1)], close=True)
    station = doc.blocks.new("Workstation")
    station.add_blockref("Desk", (0, 0))
    station.add_blockref("Monitor", (0.3, 0.5))
    station.add_blockref("Monitor", (0.9, 0.5))
    reception = doc.blocks.new("Reception")
    reception.add_blockref("Desk", (0, 0))
    for x in (0.0, 1.0):
        guest = reception.add_blockref("Chair", (x, 2))
        guest.add_attrib("COLOUR", "green", (x, 2.6))
    reception.add_blockref("Pflanze groß", (2, 2))
    cabinet = doc.blocks.new("Cabinet")
    cabinet.add_lwpolyline([(0, 0), (1, 0), (1, 0.5), (0, 0.5)], close=True)

    msp = doc.modelspace()
    for i in range(8):
        msp.add_blockref("Desk", (i * 2.0, 0))
    msp.add_blockref("Meeting table, oak", (0, 6))
    grid = msp.add_blockref("Lamp", (0, 10), dxfattribs={"layer": "LIGHTING"})
    grid.dxf.column_count = 4
    grid.dxf.row_count = 3
    grid.dxf.column_spacing = 3
    grid.dxf.row_spacing = 3
    msp.add_blockref("Pflanze groß", (20, 0))
    msp.add_blockref("PRINTER", (22, 0))
    doc.layouts.get("Layout1").add_blockref("Desk", (0, 0))
    for i in range(4):
        msp.add_blockref("Workstation", (i * 2.0, 14), dxfattribs={"layer": "NEW"})
    msp.add_blockref("Reception", (0, 30), dxfattribs={"layer": "NEW"})
    for colour in ("blue", "blue", "green"):
        spare = msp.add_blockref("Chair", (24, 0), dxfattribs={"layer": "NEW"})
        spare.add_attrib("PART", "CH-2", (24, 0.3))
        spare.add_attrib("COLOUR", colour, (24, 0.6))
    for i in range(2):
        msp.add_blockref("Desk", (i * 2.0, 20), dxfattribs={"layer": "DEMOLISH"})
    for i in range(2):
        msp.add_blockref("Cabinet", (i * 2.0, 24), dxfattribs={"layer": "EXISTING"})
    doc.saveas(sys.argv[1])


if __name__ == "__main__":
    main()
