#!/usr/bin/python3
"""Price lists kept in a spreadsheet and bills that open in one, through the
built program and the programs estimators use: price lists written by
Python's csv module in each dialect and by LibreOffice, the round trip from
-O -Fcsv back to a bill, the workbook read back by openpyxl and converted by
LibreOffice.

    sheets_test.py TARVELD MKDWG

Parts that need ezdxf, openpyxl or LibreOffice (soffice) are skipped, with
the reason, where those are missing.
"""
import csv
import io
import json
import os
import pty
import shutil
import subprocess
import sys
import tempfile
import unittest

TARVELD = MKDWG = None

try:
    import ezdxf
except ImportError:
    ezdxf = None
try:
    import openpyxl
except ImportError:
    openpyxl = None
SOFFICE = shutil.which("soffice") or shutil.which("libreoffice")

# The names of the drawings: one outside Latin-1, one in Latin-1, one with
# the list's separator in it.
CHAIR = "\u6905\u5b50"  # 椅子
KITCHEN = "K\u00fcchenzeile"
TABLE = "Table, oak"
DXF_COUNTS = {"Desk": 7, CHAIR: 9, KITCHEN: 2, TABLE: 3, "Lamp": 4}


def run(work, *args, stdin=subprocess.DEVNULL):
    done = subprocess.run([TARVELD, *args], cwd=work, stdin=stdin, stdout=subprocess.PIPE,
                          stderr=subprocess.PIPE, timeout=60)
    return done.returncode, done.stdout, done.stderr.decode("utf-8", "replace")


def write_dxf(path):
    doc = ezdxf.new("R2010")
    msp = doc.modelspace()
    for name, count in DXF_COUNTS.items():
        block = doc.blocks.new(name)
        block.add_circle((0, 0), 0.5)
        for i in range(count):
            msp.add_blockref(name, (i, 0))
    doc.saveas(path)


def write_legacy(work, path):
    # Names of the DOS code page: 0x81 is u with diaeresis.
    description = os.path.join(work, "plan.txt")
    with open(description, "w", encoding="ascii") as f:
        f.write('title PLAN\ngroup\nplace 1 x7\nplace 2 x9\nplace 3 x2\nplace 4 x3\nplace 5\n'
                'define Desk 1\nentity 1\ndefine CHAIR 2\nentity 1\n'
                'define "K\\x81che" 3\nentity 1\ndefine "A,\\"B\\"" 4\nentity 1\n'
                'define "T\\x01X" 5\nentity 1\n')
    subprocess.run([MKDWG, description, path], check=True, timeout=60)


class Work(unittest.TestCase):
    def setUp(self):
        self.work = tempfile.mkdtemp(prefix="sheets-")
        self.addCleanup(shutil.rmtree, self.work)

    def path(self, name):
        return os.path.join(self.work, name)

    def write_text(self, name, text, encoding="utf-8", newline=""):
        with open(self.path(name), "w", encoding=encoding, newline=newline) as f:
            f.write(text)

    def bill_json(self, drawing, *options, status=0):
        code, out, err = run(self.work, drawing, *options, "-Fjson")
        self.assertEqual(code, status, err)
        return json.loads(out.decode("utf-8")), err

    def needs_dxf(self):
        if ezdxf is None:
            self.skipTest("no ezdxf (python3-ezdxf) to write the DXF drawing")
        write_dxf(self.path("PLAN.DXF"))


def write_price_list(path, rows, encoding="utf-8", **dialect):
    with open(path, "w", encoding=encoding, newline="") as f:
        writer = csv.writer(f, **dialect)
        writer.writerows(rows)


class Dialects(Work):
    """Price lists as Python's csv module writes them, in each dialect."""

    def check(self, name, rows, expected, encoding="utf-8", said_1252=False, **dialect):
        write_price_list(self.path(name), rows, encoding=encoding, **dialect)
        bill, err = self.bill_json("PLAN.DXF", "-C" + name)
        items = {item["item"]: item for item in bill["items"]}
        for item, (cost, part) in expected.items():
            self.assertEqual(items[item]["unit_cost"], cost, item)
            self.assertEqual(items[item].get("part_number"), part, item)
        note = "tarveld: %s: not valid UTF-8; read as Windows-1252\n" % name
        self.assertEqual(err.count(note), 1 if said_1252 else 0, err)
        return bill, err

    def test_comma_with_quoted_fields(self):
        self.needs_dxf()
        rows = [["Item", "Unit price", "Part no", "Description"],
                ["Desk", "249.50", "D-1", 'a "big" one, in oak'],
                [CHAIR, "$85.00", "C,2", "two\r\nlines"],
                [TABLE, "1,149.99", "T-3", ""],
                [KITCHEN, "\u20ac12.80", "", "K\u00fcche"]]
        bill, err = self.check("comma.csv", rows, {
            "Desk": (249.5, "D-1"), CHAIR: (85, "C,2"), TABLE: (1149.99, "T-3"),
            KITCHEN: (12.8, None), "Lamp": (None, None)})
        items = {item["item"]: item for item in bill["items"]}
        self.assertEqual(items["Desk"]["description"], 'a "big" one, in oak')
        self.assertEqual(items[CHAIR]["description"], "two\r\nlines")
        self.assertEqual(items[TABLE]["description"], None)
        self.assertNotIn("unit", items["Desk"], "the list has no unit column")

    def test_semicolon_with_decimal_comma(self):
        self.needs_dxf()
        rows = [["name", "price", "unit"], ["Desk", "1.149,99", "Stk"], [CHAIR, "329,50", "Stk"],
                [KITCHEN, "1 149,99 EUR", "m"], [TABLE, "1,149", ""]]
        bill, _ = self.check("semicolon.csv", rows, {
            "Desk": (1149.99, None), CHAIR: (329.5, None), KITCHEN: (1149.99, None),
            TABLE: (1.149, None)}, delimiter=";")
        self.assertEqual({item["item"]: item["unit"] for item in bill["items"]},
                         {"Desk": "Stk", CHAIR: "Stk", KITCHEN: "m", TABLE: None, "Lamp": None})

    def test_tab_lf_and_a_byte_order_mark(self):
        self.needs_dxf()
        rows = [["block", "cost", "sku"], ["Desk", "12.5", "S\t1"], [CHAIR, "CHF 40", "S2"]]
        self.check("tab.csv", rows, {"Desk": (12.5, "S\t1"), CHAIR: (40, "S2")},
                   encoding="utf-8-sig", delimiter="\t", lineterminator="\n")

    def test_windows_1252(self):
        self.needs_dxf()
        rows = [["object", "unit_cost"], [KITCHEN, "\u20ac 12,80"], ["Desk", "249.50"]]
        self.check("ansi.csv", rows, {KITCHEN: (12.8, None), "Desk": (249.5, None)},
                   encoding="cp1252", said_1252=True, delimiter=";")

    def test_unreadable_price_is_said_with_line_and_column(self):
        self.needs_dxf()
        rows = [["part", "item", "price"], ["P1", "Desk", "1,149"], ["P2", CHAIR, "12.3.4"],
                ["P3", "Lamp", ""], ["P4", "Desk", "5"]]
        write_price_list(self.path("bad.csv"), rows)
        for strict, status in (([], 0), (["-S"], 7)):
            code, out, err = run(self.work, "PLAN.DXF", "-Cbad.csv", "-Fcsv", *strict)
            self.assertEqual(code, status, err)
            self.assertIn("tarveld: bad.csv: line 2, column 3: the price '1,149' of 'Desk' cannot "
                          "be read without guessing; not priced\n", err)
            self.assertIn("tarveld: bad.csv: line 3, column 3: the price '12.3.4' of '%s' cannot "
                          "be read without guessing; not priced\n" % CHAIR, err)
            bill = list(csv.DictReader(io.StringIO(out.decode("utf-8"), newline="")))
            desk = [row for row in bill if row["item"] == "Desk"][0]
            self.assertEqual((desk["part_number"], desk["unit_cost"]), ("P1", ""),
                             "the first row counts: unpriced, with its part number")

    def test_header_without_an_item_or_price_column_is_refused(self):
        for text, said in (("a,b,c\r\n1,2,3\r\n", "no item column (found: a, b, c)"),
                           ("Item;Amount\nDesk;3\n", "no price column (found: Item, Amount)")):
            self.write_text("prices.csv", text)
            code, out, err = run(self.work, "PLAN.DXF", "-Cprices.csv")
            self.assertEqual((code, out, err), (2, b"", "prices.csv: %s\n" % said))


class RoundTrip(Work):
    """-O -Fcsv, the prices filled in as a spreadsheet saves them, the bill."""

    def round_trip(self, drawing, prices):
        code, out, err = run(self.work, drawing, "-O", "-Fcsv")
        self.assertEqual(code, 0, err)
        self.assertTrue(out.startswith(b"item,unit_cost\r\n"), out)
        rows = list(csv.reader(io.StringIO(out.decode("utf-8"), newline="")))
        self.assertEqual(rows[0], ["item", "unit_cost"])
        names = [row[0] for row in rows[1:]]
        self.assertEqual(sorted(names), sorted(prices))
        self.assertTrue(all(row[1] == "" for row in rows[1:]), "prices are left empty")
        # Filled in and saved back with the spreadsheet's own columns added.
        filled = [["item", "unit_cost", "description"]]
        filled += [[name, prices[name], "about " + name] for name in names]
        write_price_list(self.path("prices.csv"), filled)
        bill, err = self.bill_json(drawing, "-Cprices.csv")
        self.assertEqual(err, "")
        for item in bill["items"]:
            self.assertEqual(item["unit_cost"], float(prices[item["item"]]), item)
            self.assertEqual(item["description"], "about " + item["item"])
        # The CSV bill is such a price list as it stands.
        code, out, err = run(self.work, drawing, "-Cprices.csv", "-Fcsv")
        self.assertEqual(code, 0, err)
        with open(self.path("again.csv"), "wb") as f:
            f.write(out)
        again, err = self.bill_json(drawing, "-Cagain.csv")
        self.assertEqual(again, bill)
        return bill

    def test_dxf(self):
        self.needs_dxf()
        prices = {"Desk": "249.5", CHAIR: "85", KITCHEN: "1149.99", TABLE: "612", "Lamp": "0.125"}
        bill = self.round_trip("PLAN.DXF", prices)
        self.assertEqual(bill["grand_total"], 7 * 249.5 + 9 * 85 + 2 * 1149.99 + 3 * 612 + 0.5)
        code, out, err = run(self.work, "PLAN.DXF", "-O", "-Fjson")
        starter = json.loads(out.decode("utf-8"))
        self.assertEqual(starter["drawing"], "PLAN")
        self.assertEqual(sorted(item["item"] for item in starter["items"]), sorted(prices))

    def test_legacy(self):
        write_legacy(self.work, self.path("PLAN.DWG"))
        # Legacy names are the text they spell: 0x81 of the DOS code page is u
        # with diaeresis.
        # A control byte is written, and found again, as U+FFFD.
        prices = {"Desk": "249.5", "CHAIR": "85", "K\u00fcche": "1149.99", 'A,"B"': "3",
                  "T\ufffdX": "1"}
        bill = self.round_trip("PLAN.DWG", prices)
        self.assertEqual([(item["item"], item["quantity"]) for item in bill["items"]],
                         [("Desk", 7), ("CHAIR", 9), ("K\u00fcche", 2), ('A,"B"', 3),
                          ("T\ufffdX", 1)])
        # The printed list is priced from the price list too, byte for byte
        # as it prints a name.
        code, out, err = run(self.work, "PLAN.DWG", "-Cprices.csv")
        self.assertEqual(code, 0, err)
        self.assertIn(b"\n    2     K\x81che    1149.99     2299.98\n", out)
        # -O without a format is the starter cost file of old.
        code, out, err = run(self.work, "PLAN.DWG", "-O")
        self.assertEqual(out, b"Desk\n0\nCHAIR\n0\nK\x81che\n0\nA,\"B\"\n0\nT\x01X\n0\n")


class Workbook(Work):
    """-Fxlsx, read back by openpyxl and LibreOffice."""

    def make(self):
        self.needs_dxf()
        if openpyxl is None:
            self.skipTest("no openpyxl (python3-openpyxl) to read the workbook")
        rows = [["item", "unit_cost", "part_number", "unit"], ["Desk", "249.5", "D-1", "pc"],
                [CHAIR, "85", "", "pc"], [KITCHEN, "0.1", "K-9", ""], [TABLE, "0.1", "T-1", ""]]
        write_price_list(self.path("prices.csv"), rows)
        with open(self.path("PLAN.xlsx"), "wb") as f:
            code = subprocess.run([TARVELD, "PLAN.DXF", "-Cprices.csv", "-Fxlsx"], cwd=self.work,
                                  stdin=subprocess.DEVNULL, stdout=f, stderr=subprocess.PIPE,
                                  timeout=60).returncode
        self.assertEqual(code, 0)
        return self.path("PLAN.xlsx")

    def test_a_workbook_is_no_cost_file(self):
        """The bill's workbook, or one that openpyxl or LibreOffice saved,
        given back as the cost file: refused, with what to do instead."""
        books = [self.make()]
        write_legacy(self.work, self.path("PLAN.DWG"))
        book = openpyxl.Workbook()
        book.active.append(["Item", "Price"])
        book.active.append(["Desk", 249.5])
        book.save(self.path("prices.xlsx"))
        books.append(self.path("prices.xlsx"))
        if SOFFICE:
            soffice(self.work, "--convert-to", "ods", "--outdir", self.work, books[-1])
            books.append(self.path("prices.ods"))
        for path in books:
            name = os.path.basename(path)
            for drawing in ("PLAN.DXF", "PLAN.DWG"):
                code, out, err = run(self.work, drawing, "-C" + name)
                self.assertEqual((code, out, err),
                                 (2, b"", name + ": a spreadsheet workbook; save it as CSV to "
                                  "price from it\n"))

    def test_values_formats_and_formula(self):
        path = self.make()
        book = openpyxl.load_workbook(path)
        self.assertEqual(book.sheetnames, ["PLAN"])
        sheet = book["PLAN"]
        self.assertEqual(sheet.freeze_panes, "A2")
        header = [cell.value for cell in sheet[1]]
        self.assertEqual(header, ["Quantity", "Item", "Part number", "Unit", "Unit cost", "Total"])
        self.assertTrue(all(cell.font.b for cell in sheet[1]))
        rows = [[cell.value for cell in row] for row in sheet.iter_rows(min_row=2)]
        self.assertEqual(rows[:-1], [
            [7, "Desk", "D-1", "pc", 249.5, 1746.5],
            [9, CHAIR, None, "pc", 85, 765],
            [2, KITCHEN, "K-9", None, 0.1, 0.2],
            [3, TABLE, "T-1", None, 0.1, 0.3],  # the list's 0.30, not 0.30000000000000004
            [4, "Lamp", None, None, None, None]])
        self.assertEqual(rows[-1], ["Grand Total", None, None, None, None, "=SUM(F2:F6)"])
        for row in sheet.iter_rows(min_row=2, max_row=5, min_col=5):
            self.assertEqual([cell.number_format for cell in row], ["0.00", "0.00"])
        self.assertEqual(sheet["A2"].data_type, "n", "quantities are numbers")
        self.assertEqual(sheet["F7"].number_format, "0.00")
        # The formula's value is stored, so it shows without recalculation.
        cached = openpyxl.load_workbook(path, data_only=True)["PLAN"]
        self.assertEqual(cached["F7"].value, 2512)
        # Each column as wide as its widest text.
        width = {key: dim.width for key, dim in sheet.column_dimensions.items()}
        self.assertGreaterEqual(width["B"], len(KITCHEN))
        self.assertLess(width["B"], len(KITCHEN) + 4)

    def test_libreoffice_reads_it(self):
        if not SOFFICE:
            self.skipTest("no LibreOffice (libreoffice-calc-nogui) to convert the workbook")
        path = self.make()
        rows = soffice_csv(self.work, path)
        self.assertEqual(rows[0], ["Quantity", "Item", "Part number", "Unit", "Unit cost", "Total"])
        self.assertEqual(rows[1], ["7", "Desk", "D-1", "pc", "249.50", "1746.50"])
        self.assertEqual(rows[2][1], CHAIR)
        self.assertEqual(rows[-1], ["Grand Total", "", "", "", "", "2512.00"])

    def test_failures_are_said(self):
        self.needs_dxf()
        self.write_text("tarveld.dat", "")
        # No temporary file can be made: nothing is written, and the reason said.
        env = dict(os.environ, TMPDIR=self.path("no such folder"))
        done = subprocess.run([TARVELD, "PLAN.DXF", "-Fxlsx"], cwd=self.work, env=env,
                              stdin=subprocess.DEVNULL, capture_output=True, timeout=60)
        self.assertEqual((done.returncode, done.stdout, done.stderr),
                         (5, b"", b"tarveld: cannot make the workbook: No such file or directory\n"))
        # A full disk under standard output; the temporary file goes all the same.
        os.mkdir(self.path("tmp"))
        env["TMPDIR"] = self.path("tmp")
        with open("/dev/full", "wb") as full:
            done = subprocess.run([TARVELD, "PLAN.DXF", "-Fxlsx"], cwd=self.work, env=env,
                                  stdin=subprocess.DEVNULL, stdout=full, stderr=subprocess.PIPE,
                                  timeout=60)
        self.assertEqual(done.returncode, 5)
        self.assertIn(b"tarveld: cannot write standard output", done.stderr)
        self.assertEqual(os.listdir(self.path("tmp")), [])

    def test_never_to_a_terminal(self):
        self.needs_dxf()
        self.write_text("tarveld.dat", "")
        master, slave = pty.openpty()
        try:
            done = subprocess.run([TARVELD, "PLAN.DXF", "-Fxlsx"], cwd=self.work,
                                  stdin=subprocess.DEVNULL, stdout=slave, stderr=subprocess.PIPE,
                                  timeout=60)
        finally:
            os.close(slave)
            os.close(master)
        self.assertEqual(done.returncode, 1)
        self.assertEqual(done.stderr,
                         b"tarveld: not writing a workbook to a terminal; redirect it to a file\n")


def soffice(work, *args):
    """LibreOffice headless, with a profile of its own in work."""
    profile = os.path.join(work, "lo-profile")
    subprocess.run([SOFFICE, "-env:UserInstallation=file://" + profile, "--headless", *args],
                   check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                   stdin=subprocess.DEVNULL, timeout=180)


def soffice_csv(work, path, options="44,34,76", encoding="utf-8", delimiter=","):
    """The first sheet of path as LibreOffice converts it to CSV with the
    filter's options (separator, quote, character set: UTF-8 by default)."""
    soffice(work, "--convert-to", "csv:Text - txt - csv (StarCalc):" + options, "--outdir",
            os.path.join(work, "lo"), path)
    name = os.path.splitext(os.path.basename(path))[0] + ".csv"
    with open(os.path.join(work, "lo", name), encoding=encoding, newline="") as f:
        return list(csv.reader(f, delimiter=delimiter))


class LibreOfficeOpensTheCsvBill(Work):
    """The README's way of opening the CSV bill in LibreOffice reads its UTF-8."""

    def test_infilter(self):
        self.needs_dxf()
        if openpyxl is None or not SOFFICE:
            self.skipTest("no openpyxl or no LibreOffice to open the CSV bill")
        self.write_text("tarveld.dat", "Desk\n249.5\n")
        code, out, err = run(self.work, "PLAN.DXF", "-Fcsv")
        self.assertEqual(code, 0, err)
        with open(self.path("PLAN.CSV"), "wb") as f:
            f.write(out)
        soffice(self.work, "--infilter=CSV:44,34,76", "--convert-to", "xlsx", "--outdir",
                self.path("lo"), self.path("PLAN.CSV"))
        sheet = openpyxl.load_workbook(os.path.join(self.work, "lo", "PLAN.xlsx")).active
        items = [row[1].value for row in sheet.iter_rows(min_row=2)]
        self.assertEqual(sorted(items), sorted(DXF_COUNTS))
        self.assertIn(KITCHEN, items)
        self.assertIn(CHAIR, items)


class LibreOfficePriceList(Work):
    """A price list kept in a spreadsheet with currency formats, saved as CSV
    by LibreOffice as it shows the cells."""

    def new_sheet(self):
        """A workbook whose sheet has the header row, for LibreOffice to save."""
        self.needs_dxf()
        if openpyxl is None or not SOFFICE:
            self.skipTest("no openpyxl or no LibreOffice to make the spreadsheet's CSV")
        book = openpyxl.Workbook()
        book.active.append(["Item", "Price", "Description"])
        return book, book.active

    def test_currency_cells(self):
        book, sheet = self.new_sheet()
        for name, price, shown in (("Desk", 1149.99, '"$"#,##0.00'), (CHAIR, 12.8, "#,##0.00 [$EUR]"),
                                   (KITCHEN, 329.5, "0.00"), (TABLE, 1149, "#,##0")):
            sheet.append([name, price, "about " + name])
            sheet.cell(sheet.max_row, 2).number_format = shown
        book.save(self.path("prices.xlsx"))
        # "1,149" is a thousands separator or a decimal comma; the column's
        # "$1,149.99" says which, with either separator.
        for options, delimiter in (("44,34,76", ","), ("59,34,76", ";")):
            rows = soffice_csv(self.work, self.path("prices.xlsx"), options, delimiter=delimiter)
            shutil.copy(os.path.join(self.work, "lo", "prices.csv"), self.path("prices.csv"))
            self.assertEqual((rows[1][1], rows[4][1]), ("$1,149.99", "1,149"),
                             "the cells as LibreOffice shows them")
            bill, err = self.bill_json("PLAN.DXF", "-Cprices.csv")
            costs = {item["item"]: item["unit_cost"] for item in bill["items"]}
            self.assertEqual(costs, {"Desk": 1149.99, CHAIR: 12.8, KITCHEN: 329.5, TABLE: 1149,
                                     "Lamp": None}, delimiter)
            self.assertNotIn("prices.csv: line", err)

    def test_unicode_text(self):
        """Saved with the character set "Unicode": UTF-16 with a byte-order
        mark, here with tabs."""
        book, sheet = self.new_sheet()
        sheet.append([KITCHEN, 12.8, "K\u00fcche \u20ac"])
        sheet.append(["Desk", 249.5, "emoji \U0001F600"])
        book.save(self.path("unicode.xlsx"))
        rows = soffice_csv(self.work, self.path("unicode.xlsx"), "9,34,65535", "utf-16", "\t")
        self.assertEqual(rows[1][0], KITCHEN, "LibreOffice wrote the name in UTF-16")
        with open(os.path.join(self.work, "lo", "unicode.csv"), "rb") as f:
            self.assertIn(f.read(2), (b"\xff\xfe", b"\xfe\xff"), "with a byte-order mark")
        shutil.copy(os.path.join(self.work, "lo", "unicode.csv"), self.path("unicode.csv"))
        bill, err = self.bill_json("PLAN.DXF", "-Cunicode.csv")
        items = {item["item"]: item for item in bill["items"]}
        self.assertEqual((items[KITCHEN]["unit_cost"], items["Desk"]["unit_cost"]), (12.8, 249.5))
        self.assertEqual(items["Desk"]["description"], "emoji \U0001F600")
        self.assertNotIn("Windows-1252", err)


def main():
    global TARVELD, MKDWG
    TARVELD, MKDWG = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    if not SOFFICE:
        print("sheets: no LibreOffice (soffice): its conversions are skipped")
    result = unittest.main(argv=[sys.argv[0], "-v"], exit=False).result
    return 0 if result.wasSuccessful() else 1


if __name__ == "__main__":
    sys.exit(main())
