#!/usr/bin/env python3
"""Reads the bill of one drawing three ways, as its consumers read it, and
checks that the three agree field by field.

    read_bill.py [--list-encoding cp437|utf-8] [--status N] LIST CSV JSON

LIST is the text list, CSV and JSON the data formats, written for the same
drawing and cost file. The text list's names and title are read as code page
437 (a legacy drawing; the default) or as UTF-8 (a DXF drawing). --status
gives the exit status of the run that wrote JSON: "complete" must be false
exactly when it is 4.

Exits 0 when everything agrees; 1 with a line naming the field (quantity,
item, unit_cost, total, grand_total, drawing, complete) or the file that does
not read as it should; 2 for a wrong command line. Only the standard
library's csv and json modules read the data, as a user's script would.
"""
import argparse
import csv
import io
import json
import math
import re
import sys
import unicodedata

CSV_HEADER = ["quantity", "item", "unit_cost", "total"]
JSON_KEYS = ["drawing", "items", "grand_total", "complete", "warnings"]
ITEM_KEYS = ["quantity", "item", "unit_cost", "total"]
LARGEST_DOUBLE = sys.float_info.max
READS_GIVEN_UP = 4


class Disagreement(Exception):
    """One field or file that does not read as it should."""


class Number:
    """A JSON number with the text it was written as."""

    def __init__(self, text):
        self.text = text

    def __repr__(self):
        return self.text


def held(value):
    """A value beyond a double's range, held at the largest double with its
    sign, as the program holds it."""
    return math.copysign(LARGEST_DOUBLE, value) if math.isinf(value) else value


def shortest_form(value):
    """How the data formats write a double: Python's repr without its ".0",
    and zero unsigned."""
    text = repr(value)
    if text.endswith(".0"):
        text = text[:-2]
    return "0" if text == "-0" else text


def check_number(field, text):
    """The value of a cost or total written as text; it must be the shortest
    decimal that reads back, in a form that JSON and spreadsheets take."""
    if not re.fullmatch(r"-?(0|[1-9][0-9]*)(\.[0-9]+)?([eE][+-]?[0-9]+)?", text):
        raise Disagreement("%s: %r is not a plain decimal number" % (field, text))
    value = float(text)
    if math.isinf(value):
        raise Disagreement("%s: %s is beyond a double's range" % (field, text))
    if text != shortest_form(value):
        raise Disagreement("%s: %s is not the shortest form of its value, %s"
                           % (field, text, shortest_form(value)))
    return value


def printed_amount(value):
    """The amount the text list prints for a double ("%.2f", which Python
    rounds as the C library does), as its shortest decimal."""
    text = "%.2f" % held(value)
    text = text.rstrip("0").rstrip(".")
    return "0" if text == "-0" else text


def check_amount(field, text):
    """A total as the data formats write it: a plain positional decimal of at
    most two decimals, without trailing zeros."""
    if not re.fullmatch(r"-?(0|[1-9][0-9]*)(\.[0-9]?[1-9])?", text) or text == "-0":
        raise Disagreement("%s: %r is not an amount to the cent in its shortest form"
                           % (field, text))
    return text


def check_quantity(field, text):
    if not re.fullmatch(r"[1-9][0-9]*", text):
        raise Disagreement("%s: %r is not a positive whole number" % (field, text))
    return int(text)


def as_utf8(name, data):
    try:
        return data.decode("utf-8")
    except UnicodeDecodeError as e:
        raise Disagreement("%s: not UTF-8 (%s)" % (name, e))


def read_csv(data):
    """The rows of the CSV file, checked for RFC 4180's form with CR LF."""
    text = as_utf8("csv", data)
    try:
        rows = list(csv.reader(io.StringIO(text, newline=""), strict=True))
    except csv.Error as e:
        raise Disagreement("csv: %s" % e)
    if not rows or rows[0] != CSV_HEADER:
        raise Disagreement("csv: the header is %r, not %r"
                           % (rows[0] if rows else None, CSV_HEADER))
    # Python's writer quotes exactly the fields that RFC 4180 says must be:
    # what it writes of the rows read must be the file itself.
    again = io.StringIO(newline="")
    writer = csv.writer(again, lineterminator="\r\n")
    for number, row in enumerate(rows):
        start = again.tell()
        writer.writerow(row)
        expected = again.getvalue()[start:]
        if not text.startswith(expected, start):
            raise Disagreement("csv: record %d is not quoted as RFC 4180 has it, or does "
                               "not end in CR LF: %r" % (number + 1, text[start:start + 80]))
    if again.getvalue() != text:
        raise Disagreement("csv: bytes after the last row")
    for number, row in enumerate(rows[1:], 1):
        if len(row) != len(CSV_HEADER):
            raise Disagreement("csv: row %d has %d fields" % (number, len(row)))
    return rows[1:]


def object_pairs(pairs):
    return pairs


def no_constant(name):
    raise Disagreement("json: %s is no JSON number" % name)


def read_json(data):
    """The JSON document, checked for its keys, their order and their types;
    numbers keep their text."""
    text = as_utf8("json", data)
    if not text.endswith("}\n"):
        raise Disagreement("json: the object does not end the file with one line feed")
    try:
        pairs = json.loads(text, object_pairs_hook=object_pairs, parse_float=Number,
                           parse_int=Number, parse_constant=no_constant)
    except json.JSONDecodeError as e:
        raise Disagreement("json: %s" % e)
    if not isinstance(pairs, list) or [k for k, _ in pairs] != JSON_KEYS:
        raise Disagreement("json: the keys are not %s, in that order" % JSON_KEYS)
    document = dict(pairs)
    if not isinstance(document["drawing"], str):
        raise Disagreement("drawing: not a string in the JSON")
    if not isinstance(document["complete"], bool):
        raise Disagreement("complete: not true or false in the JSON")
    if not isinstance(document["grand_total"], Number):
        raise Disagreement("grand_total: not a number in the JSON")
    if not isinstance(document["items"], list):
        raise Disagreement("json: items is not a list")
    if not isinstance(document["warnings"], list) or not all(
            isinstance(text, str) and text and "\n" not in text for text in document["warnings"]):
        raise Disagreement("warnings: not a list of one-line texts in the JSON")
    items = []
    for number, item in enumerate(document["items"], 1):
        if not isinstance(item, list) or [k for k, _ in item] != ITEM_KEYS:
            raise Disagreement("json: item %d's keys are not %s, in that order"
                               % (number, ITEM_KEYS))
        item = dict(item)
        if not isinstance(item["quantity"], Number):
            raise Disagreement("quantity: item %d's is not a number in the JSON" % number)
        if not isinstance(item["item"], str):
            raise Disagreement("item: item %d's name is not a string in the JSON" % number)
        for key in ("unit_cost", "total"):
            if item[key] is not None and not isinstance(item[key], Number):
                raise Disagreement("%s: item %d's is neither a number nor null" % (key, number))
        if (item["unit_cost"] is None) != (item["total"] is None):
            raise Disagreement("total: item %d has only one of unit_cost and total" % number)
        items.append(item)
    document["items"] = items
    return document


def number_text(value):
    return "" if value is None else value.text


def check_data(rows, document):
    """CSV against JSON, and each line's total and the grand total against
    what the costs and quantities make, to the cent as the list prints it."""
    items = document["items"]
    if len(rows) != len(items):
        raise Disagreement("item: the CSV has %d rows, the JSON %d items"
                           % (len(rows), len(items)))
    grand_total = 0.0
    for number, (row, item) in enumerate(zip(rows, items), 1):
        quantity = check_quantity("quantity", item["quantity"].text)
        fields = [item["quantity"].text, item["item"], number_text(item["unit_cost"]),
                  number_text(item["total"])]
        for key, csv_field, json_field in zip(CSV_HEADER, row, fields):
            if csv_field != json_field:
                raise Disagreement("%s: item %d: the CSV has %r, the JSON %r"
                                   % (key, number, csv_field, json_field))
        if item["unit_cost"] is None:
            continue
        name = "item %d (%s)" % (number, item["item"])
        unit_cost = check_number("unit_cost: " + name, item["unit_cost"].text)
        total = held(float(quantity) * unit_cost)
        check_amount("total: " + name, item["total"].text)
        if item["total"].text != printed_amount(total):
            raise Disagreement("total: %s: %s is not %d x %s to the cent, %s"
                               % (name, item["total"].text, quantity, item["unit_cost"].text,
                                  printed_amount(total)))
        if total != 0:
            grand_total = held(grand_total + total)
    unpriced = ["no cost entry: '%s', quantity %s" % (item["item"], item["quantity"].text)
                for item in items if item["unit_cost"] is None]
    said = [text.split(": ", 1)[1] for text in document["warnings"]
            if ": no cost entry: " in text]
    if said != unpriced:
        raise Disagreement("warnings: the JSON's account says %r of the unpriced items, not %r"
                           % (said, unpriced))
    check_amount("grand_total", document["grand_total"].text)
    if document["grand_total"].text != printed_amount(grand_total):
        raise Disagreement("grand_total: %s is not the sum of the totals to the cent, %s"
                           % (document["grand_total"].text, printed_amount(grand_total)))


LIST_NUMBER = re.compile(r"-?[0-9]+\.[0-9][0-9]$")
LIST_QUANTITY = re.compile(r" *(-?[0-9]+)  ")


# The signs that stand before a number and span it: format characters that
# still take a column.
PREPENDED_CONCATENATION_MARKS = set(map(chr, [0x0600, 0x0601, 0x0602, 0x0603, 0x0604, 0x0605,
                                             0x06DD, 0x070F, 0x0890, 0x0891, 0x08E2, 0x110BD,
                                             0x110CD]))


def display_columns(text):
    """Terminal columns, by the rules of the C library's wcwidth: none for
    controls, marks, format characters and the Hangul jamo that join the
    syllable before them; two for wide and fullwidth characters."""
    columns = 0
    for c in text:
        code = ord(c)
        if c != "\u00ad" and c not in PREPENDED_CONCATENATION_MARKS and (
                unicodedata.category(c) in ("Mn", "Me", "Cf", "Cc")
                or 0x1160 <= code <= 0x11FF or 0xD7B0 <= code <= 0xD7FF):
            continue
        wide = (unicodedata.east_asian_width(c) in ("W", "F") or 0x3248 <= code <= 0x324F
                or 0x4DC0 <= code <= 0x4DFF or 0x20000 <= code <= 0x3FFFD)
        columns += 2 if wide else 1
    return columns


def number_field_from_right(line, end):
    """A "%9.2f" field that ends at line[end]: (start of the field, its text),
    or None."""
    match = LIST_NUMBER.search(line, 0, end)
    if match is None:
        return None
    start = end - max(9, len(match.group()))
    if start < 0 or line[start:match.start()].strip(" "):
        return None
    return start, match.group()


def parse_list_item(line):
    """(quantity, name field, unit cost, total) of an item line, the costs None
    on a short line. The name field is the name right-aligned in its column,
    which a DXF drawing widens to its longest name: it is read as what lies
    between the quantity and the costs, never by fixed columns."""
    quantity = LIST_QUANTITY.match(line)
    if quantity is None or quantity.end() - 2 != max(5, len(quantity.group(1))):
        return None
    costs = None
    total = number_field_from_right(line, len(line))
    if total is not None and line[total[0] - 3:total[0]] == "   ":
        unit_cost = number_field_from_right(line, total[0] - 3)
        if unit_cost is not None and line[unit_cost[0] - 2:unit_cost[0]] == "  ":
            if unit_cost[0] - 2 > quantity.end():
                costs = (unit_cost[1], total[1], unit_cost[0] - 2)
    name_end = costs[2] if costs else len(line)
    name_field = line[quantity.end():name_end]
    if not name_field.strip(" "):
        return None
    return (int(quantity.group(1)), name_field, costs[0] if costs else None,
            costs[1] if costs else None)


def read_list(data, encoding):
    """The title, the item lines and the grand total (None when the list has
    none) of the text list. Whatever stands between the title and the heading
    (the questions of a failed read) is passed over."""
    text = data.replace(b"\r\n", b"\n").decode(encoding, errors="replace")
    lines = text.split("\n")
    titles = [n for n, line in enumerate(lines) if line.startswith("Drawing: ")]
    if not titles:
        raise Disagreement("list: no 'Drawing: ' line")
    title = lines[titles[0]][len("Drawing: "):]
    heading = None
    for n in range(titles[0] + 1, len(lines) - 1):
        if lines[n].startswith("Quan.  Item") and lines[n + 1].startswith("-----  ---"):
            heading = n
            break
    if heading is None:
        raise Disagreement("list: no heading after the 'Drawing: ' line")
    items, grand_total = [], None
    n = heading + 2
    while n < len(lines) and lines[n] and not re.fullmatch("-+", lines[n]):
        item = parse_list_item(lines[n])
        if item is None:
            raise Disagreement("list: line %d is no item line: %r" % (n + 1, lines[n]))
        items.append(item)
        n += 1
    if n < len(lines) and lines[n]:
        total = re.fullmatch(r"Grand Total: +(-?[0-9]+\.[0-9][0-9])", lines[n + 1]
                             if n + 1 < len(lines) else "")
        if total is None:
            raise Disagreement("list: no 'Grand Total:' line after the rule")
        grand_total = total.group(1)
        n += 2
    if any(lines[n:]):
        raise Disagreement("list: line %d follows the list: %r"
                           % (n + 1, next(line for line in lines[n:] if line)))
    return title, items, grand_total


def check_list(listed, document):
    """The text list against the JSON: its title, and one line for each priced
    item, in order, with the same figures to the cent."""
    title, lines, grand_total = listed
    widths = [display_columns(line[1]) for line in lines]
    for number, width in enumerate(widths, 1):
        if width < 8 or width != widths[0]:
            raise Disagreement("item: list line %d's name column is %d wide, line 1's %d"
                               % (number, width, widths[0]))
    if title != document["drawing"]:
        raise Disagreement("drawing: the list has %r, the JSON %r" % (title, document["drawing"]))
    priced = [item for item in document["items"] if item["unit_cost"] is not None]
    if len(lines) != len(priced):
        raise Disagreement("item: the list has %d lines, the JSON %d priced items"
                           % (len(lines), len(priced)))
    for number, (line, item) in enumerate(zip(lines, priced), 1):
        quantity, name_field, unit_cost, total = line
        if quantity != int(item["quantity"].text):
            raise Disagreement("quantity: list line %d has %d, the JSON %s"
                               % (number, quantity, item["quantity"].text))
        name = item["item"]
        if not name_field.endswith(name) or name_field[:len(name_field) - len(name)].strip(" "):
            raise Disagreement("item: list line %d has %r, the JSON %r"
                               % (number, name_field.lstrip(" "), name))
        exact_total = held(float(item["quantity"].text) * float(item["unit_cost"].text))
        if exact_total == 0:
            if unit_cost is not None:
                raise Disagreement("total: list line %d (%s) shows costs for a zero total"
                                   % (number, name))
            continue
        if unit_cost is None:
            raise Disagreement("total: list line %d (%s) is short, but the JSON has %s"
                               % (number, name, item["total"].text))
        if unit_cost != "%.2f" % float(item["unit_cost"].text):
            raise Disagreement("unit_cost: list line %d (%s) has %s, the JSON %s"
                               % (number, name, unit_cost, item["unit_cost"].text))
        if printed_amount(float(total)) != item["total"].text:
            raise Disagreement("total: list line %d (%s) has %s, the JSON %s"
                               % (number, name, total, item["total"].text))
    if grand_total is None:
        if document["grand_total"].text != "0":
            raise Disagreement("grand_total: the list has none, the JSON %s"
                               % document["grand_total"].text)
    elif printed_amount(float(grand_total)) != document["grand_total"].text:
        raise Disagreement("grand_total: the list has %s, the JSON %s"
                           % (grand_total, document["grand_total"].text))


def main(argv):
    parser = argparse.ArgumentParser(description="Checks that a text list, a CSV file and a "
                                     "JSON file of one drawing agree.")
    parser.add_argument("--list-encoding", choices=["cp437", "utf-8"], default="cp437")
    parser.add_argument("--status", type=int, help="the exit status of the JSON run")
    parser.add_argument("list")
    parser.add_argument("csv")
    parser.add_argument("json")
    args = parser.parse_args(argv)
    try:
        with open(args.list, "rb") as f:
            listed = f.read()
        with open(args.csv, "rb") as f:
            rows = f.read()
        with open(args.json, "rb") as f:
            document = f.read()
        rows = read_csv(rows)
        document = read_json(document)
        check_data(rows, document)
        check_list(read_list(listed, args.list_encoding), document)
        if args.status is not None and document["complete"] != (args.status != READS_GIVEN_UP):
            raise Disagreement("complete: the JSON has %s, the run's exit status was %d"
                               % (json.dumps(document["complete"]), args.status))
    except (Disagreement, OSError) as e:
        print("read_bill: %s" % e, file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
