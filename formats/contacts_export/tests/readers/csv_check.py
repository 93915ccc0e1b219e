"""Reads CSV files with Python's csv module, which no one here wrote.

    csv_check.py OURS.csv EXPECTED.json
        A CSV file we wrote: it parses strictly, its header names each column
        once, every row has the header's length, no cell holds more than a
        spreadsheet's 32,767 characters, and the cells EXPECTED.json names
        (a list of {column: value}, one per row) hold those values.
    csv_check.py --imported THEIRS.csv ENCODING IMPORTED.json
        A file of another program and what our import made of it (a list of
        {"texts": [...], "dates": [...], "leftOut": [...]}, one per row):
        every value of every row is found in its record, unless its column
        was reported as left out or holds no value of a contact.

Exit 0 when all agrees; the differences otherwise.
"""
import csv
import datetime
import json
import re
import sys

MAX_CELL = 32767

# Columns that label or repeat a value rather than hold one.
LABEL = re.compile(r" - (Type|Label|Formatted)$")
# What Outlook writes into every contact.
NOTHING = {("Gender", "Unspecified"), ("Priority", "Normal"), ("Sensitivity", "Normal"),
           ("Private", "False"), ("E-mail Type", "SMTP"), ("E-mail 2 Type", "SMTP"),
           ("E-mail 3 Type", "SMTP"), ("Birthday", "0/0/00"), ("Anniversary", "0/0/00")}
DATE = re.compile(r"^(Birthday|Anniversary|Event \d+ - Value)$")


def utf16_units(text):
    return len(text.encode("utf-16-le")) // 2


def ole_days(text):
    for form in ("%Y-%m-%d", "%m/%d/%Y"):
        try:
            day = datetime.datetime.strptime(text, form)
        except ValueError:
            continue
        return (day - datetime.datetime(1899, 12, 30)).days
    return None


def check_ours(path, expected_path):
    with open(expected_path, encoding="utf-8") as f:
        expected = json.load(f)
    with open(path, encoding="utf-8-sig", newline="") as f:
        rows = list(csv.reader(f, strict=True))
    problems = []
    header = rows[0]
    if len(set(header)) != len(header):
        problems.append("a column is named twice")
    for n, row in enumerate(rows[1:], start=1):
        if len(row) != len(header):
            problems.append(f"row {n}: {len(row)} cells for {len(header)} columns")
        for column, cell in zip(header, row):
            if utf16_units(cell) > MAX_CELL:
                problems.append(f"row {n} {column}: {utf16_units(cell)} characters")
    if len(rows) - 1 != len(expected):
        problems.append(f"{len(rows) - 1} rows, {len(expected)} expected")
    for n, (row, want) in enumerate(zip(rows[1:], expected), start=1):
        cells = dict(zip(header, row))
        for column, value in want.items():
            if cells.get(column, "") != value:
                problems.append(f"row {n} {column}: {cells.get(column)!r}, not {value!r}")
    return problems


def pieces(column, value):
    parts = [p.strip() for p in value.split(" ::: ")]
    if column in ("Name", "Display Name"):
        # The name a person reads: its words are the name's parts.
        parts = value.split()
    if column in ("Categories", "Group Membership", "Labels"):
        parts = [c.strip() for p in parts for c in p.split(";")]
        parts = [p[2:] if p.startswith("* ") else p for p in parts]
        parts = [p for p in parts if p and p.lower() not in ("mycontacts", "my contacts")]
    return [p.replace("\r\n", "\n").replace("\n", "\r\n") for p in parts]


def check_theirs(path, encoding, imported_path):
    with open(imported_path, encoding="utf-8") as f:
        imported = json.load(f)
    with open(path, encoding=encoding, newline="") as f:
        rows = list(csv.reader(f, strict=True))
    header = [h.lstrip("\ufeff") for h in rows[0]]
    problems = []
    if len(rows) - 1 != len(imported):
        problems.append(f"{len(rows) - 1} rows, {len(imported)} records")
    for n, (row, record) in enumerate(zip(rows[1:], imported), start=1):
        for column, cell in zip(header, row):
            if not cell or LABEL.search(column) or (column, cell) in NOTHING:
                continue
            if column in record["leftOut"]:
                continue
            if DATE.match(column):
                if ole_days(cell) not in record["dates"]:
                    problems.append(f"row {n} {column}: date {cell!r} not imported")
                continue
            for piece in pieces(column, cell):
                if not any(piece in text for text in record["texts"]):
                    problems.append(f"row {n} {column}: {piece!r} not imported")
    return problems


def main(argv):
    if argv[1] == "--imported":
        problems = check_theirs(argv[2], argv[3], argv[4])
    else:
        problems = check_ours(argv[1], argv[2])
    for problem in problems:
        print(problem, file=sys.stderr)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
