#!/usr/bin/env python3
"""The built program on the DXF drawings that ezdxf wrote (and the real ones
beside them): its JSON bill, read back with Python's json module, must hold
ezdxf's counts, and -O its names, in the drawing's order.

    dxf_program_test.py TARVELD FIXTURE_DIR

Exits 77 (skipped) when FIXTURE_DIR has no counts.json: the Python that
writes the fixtures had no ezdxf.
"""
import json
import os
import subprocess
import sys
import tempfile


def run(tarveld, drawing, *options, cwd):
    done = subprocess.run([tarveld, drawing, *options], cwd=cwd, stdin=subprocess.DEVNULL,
                          stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=60)
    return done.returncode, done.stdout, done.stderr


def main():
    tarveld, fixtures = sys.argv[1], sys.argv[2]
    counts_path = os.path.join(fixtures, "counts.json")
    if not os.path.exists(counts_path):
        print("SKIP: no counts.json in %s (no ezdxf)" % fixtures)
        return 77
    with open(counts_path, encoding="utf-8") as f:
        drawings = json.load(f)
    failures = 0
    with tempfile.TemporaryDirectory() as work:
        # An empty cost file: every object is listed in the data, unpriced.
        open(os.path.join(work, "none.dat"), "w").close()
        for drawing in drawings:
            path = os.path.join(fixtures, drawing["file"])
            objects = drawing["objects"]
            status, out, err = run(tarveld, path, "-Cnone.dat", "-Fjson", cwd=work)
            bill = json.loads(out.decode("utf-8")) if status == 0 else None
            want = [[name, quantity] for name, quantity, _ in objects if quantity > 0]
            got = None if bill is None else [[i["item"], i["quantity"]] for i in bill["items"]]
            if status != 0 or got != want or bill["complete"] is not True:
                failures += 1
                print("FAIL %s -Fjson: status %d, %s\n  want %s\n  got  %s"
                      % (drawing["file"], status, err.decode("utf-8", "replace"), want, got))
            status, out, err = run(tarveld, path, "-O", cwd=work)
            want_dump = "".join(name + "\n0\n" for name, _, _ in objects)
            if status != 0 or out.decode("utf-8") != want_dump:
                failures += 1
                print("FAIL %s -O: status %d\n  want %r\n  got  %r"
                      % (drawing["file"], status, want_dump, out.decode("utf-8", "replace")))
    print("%d passed, %d failed" % (2 * len(drawings) - failures, failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
