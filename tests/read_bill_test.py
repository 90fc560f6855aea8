#!/usr/bin/env python3
"""Tests read_bill.py on hand-made files: one bill that agrees in its three
forms, and the same bill with one field changed at a time."""
import os
import subprocess
import sys
import tempfile
import unittest

SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "read_bill.py")

# A legacy drawing: the list's names and title in code page 437 (0x81 is
# u with diaeresis), the data in UTF-8. RUG has no cost entry: it is in the
# data only. plant costs 0: a short line.
LEGACY_LIST = (b'\n\nDrawing: OFFICE "B", 2nd\n'
               b"\nQuan.  Item      Unit Cost   Total"
               b"\n-----  --------  ---------   ---------"
               b"\n   60      Desk     249.50    14970.00"
               b'\n    2    A,"B"\x81      40.00       80.00'
               b"\n   30     plant"
               b"\n--------------------------------------"
               b"\nGrand Total:                  15050.00\n")
LEGACY_CSV = ('quantity,item,unit_cost,total\r\n'
              '60,Desk,249.5,14970\r\n'
              '2,"A,""B""\u00fc",40,80\r\n'
              '1,RUG,,\r\n'
              '30,plant,0,0\r\n').encode("utf-8")
LEGACY_JSON = '''{
  "drawing": "OFFICE \\"B\\", 2nd",
  "items": [
    {
      "quantity": 60,
      "item": "Desk",
      "unit_cost": 249.5,
      "total": 14970
    },
    {
      "quantity": 2,
      "item": "A,\\"B\\"\u00fc",
      "unit_cost": 40,
      "total": 80
    },
    {
      "quantity": 1,
      "item": "RUG",
      "unit_cost": null,
      "total": null
    },
    {
      "quantity": 30,
      "item": "plant",
      "unit_cost": 0,
      "total": 0
    }
  ],
  "grand_total": 15050,
  "complete": true,
  "warnings": [
    "PLAN.DWG: 1 object has no cost entry in tarveld.dat",
    "PLAN.DWG: no cost entry: 'RUG', quantity 1"
  ]
}
'''.encode("utf-8")

def dxf_files():
    """A DXF drawing: UTF-8 throughout, the item column as wide as the widest
    name in terminal columns (14), names right-aligned by columns (each
    ideograph takes two), and costs that a cent cannot show exactly."""
    huge = "%9.2f" % 1e300  # every digit of the double, as the C library prints it
    amount = huge[:-3]  # the same amount, its ".00" dropped
    listed = ("\n\nDrawing: 事務所\n"
              "\nQuan.  Item            Unit Cost   Total"
              "\n-----  --------------  ---------   ---------"
              "\n    3          机柜,Ω       0.10        0.30"
              "\n    1  Armchair Large  " + huge + "   " + huge +
              "\n--------------------------------------------"
              "\nGrand Total:                 " + huge + "\n").encode("utf-8")
    rows = ("quantity,item,unit_cost,total\r\n"
            '3,"机柜,Ω",0.1,0.3\r\n'
            "1,Armchair Large,1e+300," + amount + "\r\n").encode("utf-8")
    document = ('{\n  "drawing": "事務所",\n  "items": [\n'
                '    {\n      "quantity": 3,\n      "item": "机柜,Ω",\n'
                '      "unit_cost": 0.1,\n      "total": 0.3\n    },\n'
                '    {\n      "quantity": 1,\n      "item": "Armchair Large",\n'
                '      "unit_cost": 1e+300,\n      "total": ' + amount + '\n    }\n  ],\n'
                '  "grand_total": ' + amount + ',\n  "complete": false,\n  "warnings": []\n}\n')
    document = document.encode("utf-8")
    return {"list": listed, "csv": rows, "json": document}


def legacy_files():
    return {"list": LEGACY_LIST, "csv": LEGACY_CSV, "json": LEGACY_JSON}


def changed(files, which, old, new):
    assert old in files[which], (which, old)
    files = dict(files)
    files[which] = files[which].replace(old, new, 1)
    return files


class ReadBill(unittest.TestCase):
    def run_script(self, files, *options):
        with tempfile.TemporaryDirectory() as directory:
            paths = []
            for name in ("list", "csv", "json"):
                path = os.path.join(directory, name)
                with open(path, "wb") as f:
                    f.write(files[name])
                paths.append(path)
            result = subprocess.run([sys.executable, SCRIPT, *options, *paths],
                                    capture_output=True, text=True)
        return result.returncode, result.stderr

    def assert_agree(self, files, *options):
        status, err = self.run_script(files, *options)
        self.assertEqual((status, err), (0, ""))

    def assert_disagree(self, files, field, *options):
        status, err = self.run_script(files, *options)
        self.assertEqual(status, 1, err)
        self.assertTrue(err.startswith("read_bill: " + field), err)

    def test_a_legacy_bill_agrees(self):
        self.assert_agree(legacy_files())
        self.assert_agree(legacy_files(), "--status", "0")

    def test_a_dxf_bill_agrees(self):
        self.assert_agree(dxf_files(), "--list-encoding", "utf-8", "--status", "4")

    def test_a_list_with_cr_lf_and_a_question_agrees(self):
        # On Windows the list is a text stream; a failed read asks its
        # question between the title and the heading.
        files = changed(legacy_files(), "list", b"2nd\n",
                        b"2nd\nDrawing File: Input/output error\ntry again [Y/N]? N\n")
        files["list"] = files["list"].replace(b"\n", b"\r\n")
        self.assert_agree(files)

    def test_one_field_changed(self):
        cases = [
            ("csv", b"\r\n60,", b"\r\n61,", "quantity"),
            ("list", b"   60      Desk", b"   61      Desk", "quantity"),
            ("json", b'"item": "Desk"', b'"item": "DESK"', "item"),
            ("list", b"     Desk", b"     Dusk", "item"),
            ("list", b"   30     plant", b"   30    plant", "item"),
            ("list", b"\n   30     plant", b"\n    1       RUG\n   30     plant",
             "item"),
            ("csv", b"2,\"A,\"\"B\"\"", b"2,\"A;\"\"B\"\"", "item"),
            ("csv", b",249.5,", b",249.50,", "unit_cost"),
            ("list", b"249.50", b"249.51", "unit_cost"),
            ("json", b'"unit_cost": 249.5', b'"unit_cost": 249.50', "unit_cost"),
            ("json", b'"total": 80', b'"total": 81', "total"),
            ("csv", b",40,80\r\n", b",40,81\r\n", "total"),
            ("json", b'"unit_cost": null', b'"unit_cost": 3', "total"),
            ("json", b'"unit_cost": 40,\n      "total": 80',
             b'"unit_cost": 40,\n      "total": 0', "total"),
            ("json", b'"grand_total": 15050', b'"grand_total": 15050.5', "grand_total"),
            ("json", b'"grand_total": 15050', b'"grand_total": 15050.00', "grand_total"),
            ("json", b'"total": 80', b'"total": 80.0', "total"),
            ("csv", b",249.5,14970\r\n", b",249.5,1.497e+04\r\n", "total"),
            ("list", b"15050.00", b"15050.50", "grand_total"),
            ("json", b'"drawing": "OFFICE', b'"drawing": "OFFICE2', "drawing"),
            ("list", b"Drawing: OFFICE", b"Drawing:  OFFICE", "drawing"),
            ("json", b'"grand_total": 15050', b'"grand_total": NaN', "json"),
            ("json", b'"complete": true', b'"complete": 1', "complete"),
            ("json", b'"grand_total": 15050,\n  "complete": true',
             b'"complete": true,\n  "grand_total": 15050', "json"),
            ("json", b',\n  "warnings": [\n    "PLAN.DWG: 1 object has no cost entry in tarveld.dat",'
             b'\n    "PLAN.DWG: no cost entry: \'RUG\', quantity 1"\n  ]', b"", "json"),
            ("json", b"  ]\n}\n", b"  ]\n}\n\n", "json"),
            ("json", b'"warnings": [\n', b'"warnings": [\n    1,\n', "warnings"),
            ("json", b'"PLAN.DWG: no cost', b'"PLAN.DWG:\\nno cost', "warnings"),
            ("json", b"'RUG', quantity 1", b"'RUG', quantity 2", "warnings"),
            ("csv", b"\r\n1,RUG,,\r\n", b"\n1,RUG,,\r\n", "csv"),
            ("csv", b"\r\n1,RUG,,\r\n", b"\r\n\"1\",RUG,,\r\n", "csv"),
            ("csv", b"quantity,", b"qty,", "csv"),
            ("csv", "\u00fc".encode("utf-8"), b"\x81", "csv"),
            ("list", b"Grand Total:", b"Total:", "list"),
        ]
        for which, old, new, field in cases:
            with self.subTest(file=which, new=new):
                self.assert_disagree(changed(legacy_files(), which, old, new), field)

    def test_float_noise_in_a_total(self):
        # 0.1 x 3 is 0.30000000000000004 as a double; the list prints 0.30.
        for which in ("csv", "json"):
            with self.subTest(file=which):
                files = changed(dxf_files(), which, b"0.3\r\n" if which == "csv" else
                                b'"total": 0.3\n', b"0.30000000000000004\r\n" if which == "csv"
                                else b'"total": 0.30000000000000004\n')
                status, err = self.run_script(files, "--list-encoding", "utf-8")
                self.assertEqual(status, 1, err)
                self.assertIn("total", err)

    def test_completeness_against_the_exit_status(self):
        self.assert_disagree(legacy_files(), "complete", "--status", "4")
        files = changed(dxf_files(), "json", b'"complete": false', b'"complete": true')
        self.assert_disagree(files, "complete", "--list-encoding", "utf-8", "--status", "4")

    def test_a_list_read_in_the_wrong_code(self):
        self.assert_disagree(legacy_files(), "item", "--list-encoding", "utf-8")

    def test_a_missing_file(self):
        result = subprocess.run([sys.executable, SCRIPT, "no-list", "no-csv", "no-json"],
                                capture_output=True, text=True)
        self.assertEqual(result.returncode, 1)
        self.assertIn("no-list", result.stderr)


if __name__ == "__main__":
    unittest.main()
