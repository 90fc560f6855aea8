#!/usr/bin/env python3
"""The built program on files that other programs write, read back as their
users read them.

    priced_as_written_test.py TARVELD gdal    # a DXF drawing written by GDAL's ogr2ogr
    priced_as_written_test.py TARVELD data    # Latin-1 price lists, CSV totals summed

"gdal" exits 77 (skipped) when ogr2ogr or ezdxf is missing. Exits 0 when
everything holds, 1 with the first thing that does not.
"""
import csv
import io
import json
import os
import shutil
import subprocess
import sys
import tempfile
from decimal import Decimal

SKIPPED = 77


class Failure(Exception):
    pass


def check(condition, message):
    if not condition:
        raise Failure(message)


def run(binary, directory, *args):
    result = subprocess.run([binary, *args], cwd=directory, capture_output=True,
                            stdin=subprocess.DEVNULL)
    return result.returncode, result.stdout, result.stderr.decode("utf-8")


def r12_drawing(blocks, placements):
    """An ASCII R12 drawing: the blocks defined, each name placed as often as
    placements says, in model space; its names in UTF-8 bytes, as GDAL and
    many scripts write them whatever the header says."""
    groups = [(0, "SECTION"), (2, "HEADER"), (9, "$ACADVER"), (1, "AC1009"),
              (9, "$DWGCODEPAGE"), (3, "ANSI_1252"), (0, "ENDSEC"), (0, "SECTION"),
              (2, "BLOCKS")]
    for name in blocks:
        groups += [(0, "BLOCK"), (2, name), (70, "0"), (0, "ENDBLK")]
    groups += [(0, "ENDSEC"), (0, "SECTION"), (2, "ENTITIES")]
    for name, count in placements:
        groups += [(0, "INSERT"), (2, name)] * count
    groups += [(0, "ENDSEC"), (0, "EOF")]
    return "".join("%3d\n%s\n" % group for group in groups).encode("utf-8")


def list_grand_total(listed):
    for line in listed.decode("utf-8").splitlines():
        if line.startswith("Grand Total:"):
            return Decimal(line.split()[-1])
    raise Failure("no Grand Total line in the list")


def test_gdal(binary, directory):
    """UTF-8 names in an AC1018 drawing that declares ANSI_1252, as ogr2ogr
    writes them, priced from a UTF-8 cost file."""
    ogr2ogr = shutil.which("ogr2ogr")
    try:
        import ezdxf
    except ImportError:
        ezdxf = None
    if ogr2ogr is None or ezdxf is None:
        print("skipped: ogr2ogr (Debian's gdal-bin) or ezdxf (python3-ezdxf) is missing")
        return SKIPPED
    placed = [("Küchenzeile", 2), ("椅子", 3), ("Desk", 1), ("Ølkasse", 4)]
    source = ezdxf.new("R2018")
    for name, _ in placed:
        source.blocks.new(name).add_line((0, 0), (1, 1))
    x = 0
    for name, count in placed:
        for _ in range(count):
            source.modelspace().add_blockref(name, (x, 0))
            x += 1
    source.saveas(os.path.join(directory, "source.dxf"))
    # Blocks kept as blocks, so that the INSERTs are written again.
    subprocess.run([ogr2ogr, "--config", "DXF_INLINE_BLOCKS", "FALSE", "-f", "DXF",
                    "PLAN.DXF", "source.dxf"], cwd=directory, check=True, capture_output=True)
    with open(os.path.join(directory, "PLAN.DXF"), "rb") as f:
        written = f.read()
    # What makes the case: a Windows code page declared, UTF-8 written.
    check(b"AC1018" in written and b"ANSI_1252" in written,
          "ogr2ogr no longer writes an AC1018 drawing that declares ANSI_1252")
    check("Küchenzeile".encode("utf-8") in written, "ogr2ogr did not write the names in UTF-8")
    with open(os.path.join(directory, "prices.txt"), "w", encoding="utf-8") as f:
        f.write("küchenzeile\n3899.74\n椅子\n129.99\nDESK\n249.50\nØlkasse\n12.80 each\n")
    status, out, err = run(binary, directory, "PLAN.DXF", "-Cprices.txt", "-Fjson", "-S")
    check((status, err) == (0, ""), "status %d, standard error %r" % (status, err))
    document = json.loads(out)
    # In the order GDAL writes the blocks, which is its own.
    got = {item["item"]: (item["quantity"], item["unit_cost"]) for item in document["items"]}
    check(len(got) == len(document["items"]) and
          got == {"Küchenzeile": (2, 3899.74), "椅子": (3, 129.99), "Desk": (1, 249.5),
                  "Ølkasse": (4, 12.8)}, "the items are %r" % document["items"])
    check(document["warnings"] == [], "warnings: %r" % document["warnings"])
    status, listed, err = run(binary, directory, "PLAN.DXF", "-Cprices.txt")
    check(status == 0 and "Küchenzeile" in listed.decode("utf-8"), "the list: %r" % listed)
    check(list_grand_total(listed) == Decimal("7799.48") + Decimal("389.97") +
          Decimal("249.50") + Decimal("51.20"), "the list's grand total")
    return 0


def test_data(binary, directory):
    """Cost files saved as Latin-1 and Windows-1252, and CSV totals that add
    up, in decimal, to the printed grand total where doubles carry noise."""
    # Latin-1 has no „ and “: its chair is quoted in ASCII.
    chairs = {"latin-1": 'Stuhl "Wien"', "cp1252": "Stuhl „Wien“"}
    for encoding, chair in chairs.items():
        names = ["Küchenzeile", chair, "Tisch", "Lampe"]
        with open(os.path.join(directory, "PLAN.DXF"), "wb") as f:
            f.write(r12_drawing(names, list(zip(names, [3, 6, 7, 3]))))
        prices = "Küchenzeile\n1149.99\n%s\n12.80 each\nTisch\n129.99\nLampe\n0.10\n" % chair
        with open(os.path.join(directory, "prices.txt"), "wb") as f:
            f.write(prices.encode(encoding))
        status, out, err = run(binary, directory, "PLAN.DXF", "-Cprices.txt", "-Fcsv", "-S")
        check(status == 0, "%s: status %d: %s" % (encoding, status, err))
        check(err == "tarveld: prices.txt: not valid UTF-8; read as Windows-1252\n",
              "%s: standard error %r" % (encoding, err))
        rows = list(csv.DictReader(io.StringIO(out.decode("utf-8"), newline="")))
        check([row["item"] for row in rows] == names, "%s: items %r" % (encoding, rows))
        check(all(row["unit_cost"] for row in rows), "%s: an item is unpriced" % encoding)
        # 3 x 1149.99 is 3449.9700000000003 as a double, 6 x 12.8 is
        # 76.80000000000001, 7 x 129.99 is 909.9300000000001, 3 x 0.1 is
        # 0.30000000000000004: each total is what the list prints.
        totals = [row["total"] for row in rows]
        check(totals == ["3449.97", "76.8", "909.93", "0.3"], "%s: totals %r" % (encoding, totals))
        status, listed, _ = run(binary, directory, "PLAN.DXF", "-Cprices.txt")
        check(sum(Decimal(t) for t in totals) == list_grand_total(listed),
              "%s: the CSV's totals do not add up to the list's grand total" % encoding)
        status, out, _ = run(binary, directory, "PLAN.DXF", "-Cprices.txt", "-Fjson")
        document = json.loads(out, parse_float=Decimal)
        check(document["grand_total"] == list_grand_total(listed),
              "%s: the JSON's grand total is %s" % (encoding, document["grand_total"]))
    # The same file in UTF-8 says nothing of its encoding.
    with open(os.path.join(directory, "prices.txt"), "w", encoding="utf-8") as f:
        f.write(prices)
    status, _, err = run(binary, directory, "PLAN.DXF", "-Cprices.txt", "-S")
    check((status, err) == (0, ""), "utf-8: status %d, standard error %r" % (status, err))
    return 0


def main(argv):
    if len(argv) != 2 or argv[1] not in ("gdal", "data"):
        print(__doc__, file=sys.stderr)
        return 2
    binary = os.path.abspath(argv[0])
    with tempfile.TemporaryDirectory() as directory:
        try:
            return (test_gdal if argv[1] == "gdal" else test_data)(binary, directory)
        except (Failure, subprocess.CalledProcessError) as e:
            print("priced_as_written_test: %s: %s" % (argv[1], e), file=sys.stderr)
            return 1


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
