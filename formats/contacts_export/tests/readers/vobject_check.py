"""Reads an exported vCard file with Python's vobject and compares what it
sees with what the backup file held (an expectations file in JSON).

    vobject_check.py CARDS.vcf EXPECTED.json
    vobject_check.py --write OUT.vcf     (cards that vobject itself writes)
    vobject_check.py --same FIRST.vcf AGAIN.vcf
                                         (the same cards, as vobject sees them)

Exit 0 when every card parses and agrees; the first difference otherwise.
"""
import base64
import datetime
import io
import json
import sys

import vobject


def lf(text):
    return text.replace("\r\n", "\n")


def ole_date(days):
    """The contact store's date as vCard writes it: days since 1899-12-30."""
    moment = datetime.datetime(1899, 12, 30) + datetime.timedelta(days=days)
    moment = moment.replace(microsecond=0) + datetime.timedelta(
        seconds=round(moment.microsecond / 1e6))
    return moment


def parse_date(text):
    text = text.replace("-", "").replace(":", "")
    if "T" in text:
        return datetime.datetime.strptime(text, "%Y%m%dT%H%M%S")
    return datetime.datetime.strptime(text, "%Y%m%d")


def raw_photos(text):
    """The PHOTO value of each card as vobject's line parser reads it: its
    vCard 3.0 behaviour splits a 4.0 data URI at its comma."""
    photos = []
    for line, _ in vobject.base.getLogicalLines(io.StringIO(text)):
        name, _, value, _ = vobject.base.parseLine(line)
        if name.upper() == "BEGIN" and value.upper() == "VCARD":
            photos.append(None)
        elif name.upper() == "PHOTO":
            photos[-1] = value
    return photos


def photo_bytes(card, raw):
    """vobject decodes base64 (3.0) itself; a data URI (4.0) is decoded here."""
    if "photo" not in card.contents:
        return None
    value = card.photo.value
    if not isinstance(value, bytes):
        value = raw
    if isinstance(value, bytes):
        return value
    if value.startswith("data:"):
        head, data = value.split(",", 1)
        assert head.endswith(";base64"), head
        return base64.b64decode(data)
    return base64.b64decode(value)


def values(card, name):
    return sorted(lf(line.value) for line in card.contents.get(name, []))


def check(card, raw, want, where):
    def same(what, got, expected):
        if got != expected:
            raise SystemExit(f"{where}: {what}: vobject sees {got!r}, the backup holds {expected!r}")

    if "fn" in want:
        same("FN", lf(card.fn.value), lf(want["fn"]))
    if "n" in want:
        parts = [""] * 5
        if "n" in card.contents:
            n = card.n.value
            parts = [lf(n.family), lf(n.given), lf(n.additional), lf(n.prefix), lf(n.suffix)]
        same("N", parts, [lf(x) for x in want["n"]])
    same("TEL", values(card, "tel"), sorted(lf(x) for x in want["tel"]))
    same("EMAIL", values(card, "email"), sorted(lf(x) for x in want.get("email", [])))
    addresses = {}
    for line in card.contents.get("adr", []):
        kind = line.params.get("TYPE", ["?"])[0].lower()
        a = line.value
        addresses[kind] = [lf(a.street), lf(a.city), lf(a.region), lf(a.code), lf(a.country)]
    same("ADR", addresses, {k: [lf(x) for x in v] for k, v in want.get("adr", {}).items()})
    if want.get("bday") is not None:
        same("BDAY", parse_date(card.bday.value), ole_date(want["bday"]))
    else:
        same("BDAY", "bday" in card.contents, False)
    photo = want.get("photo")
    same("PHOTO", photo_bytes(card, raw), bytes.fromhex(photo) if photo is not None else None)
    if "note" in want:
        same("NOTE", lf(card.note.value) if "note" in card.contents else "", lf(want["note"]))


def read_cards(path):
    with open(path, encoding="utf-8", newline="") as source:
        text = source.read()
    return list(vobject.readComponents(text, validate=False)), raw_photos(text)


def seen(card, raw):
    """What a reader takes from a card, in a form that compares across versions."""
    n = card.n.value if "n" in card.contents else None
    addresses = {}
    for line in card.contents.get("adr", []):
        a = line.value
        addresses[line.params.get("TYPE", ["?"])[0].lower()] = [
            lf(a.street), lf(a.city), lf(a.region), lf(a.code), lf(a.country)]
    return {
        "FN": lf(card.fn.value) if "fn" in card.contents else None,
        "N": [lf(n.family), lf(n.given), lf(n.additional), lf(n.prefix), lf(n.suffix)]
        if n is not None else None,
        "TEL": values(card, "tel"),
        "EMAIL": values(card, "email"),
        "ADR": addresses,
        "BDAY": parse_date(card.bday.value) if "bday" in card.contents else None,
        "NOTE": lf(card.note.value) if "note" in card.contents else None,
        "PHOTO": photo_bytes(card, raw),
    }


def same_cards(first_path, again_path):
    first, first_raws = read_cards(first_path)
    again, again_raws = read_cards(again_path)
    if len(first) != len(again):
        raise SystemExit(f"vobject reads {len(first)} cards first and {len(again)} again")
    for i, pair in enumerate(zip(first, first_raws, again, again_raws)):
        was, now = seen(pair[0], pair[1]), seen(pair[2], pair[3])
        for key in was:
            if was[key] != now[key]:
                raise SystemExit(f"card {i + 1}: {key}: first {was[key]!r}, again {now[key]!r}")
    print(f"vobject sees the same {len(first)} cards")


def main():
    if sys.argv[1] == "--same":
        same_cards(sys.argv[2], sys.argv[3])
        return
    if sys.argv[1] == "--write":
        cards = []
        for i, (family, given) in enumerate([("Lovelace", "Ada"), ("Hopper", "Grace"),
                                             ("Müller", "Jürgen")]):
            card = vobject.vCard()
            card.add("n").value = vobject.vcard.Name(family=family, given=given)
            card.add("fn").value = f"{given} {family}"
            tel = card.add("tel")
            tel.value = f"+44 20 7946 000{i}"
            tel.type_param = "CELL"
            email = card.add("email")
            email.value = f"{given.lower()}@example.org"
            email.type_param = "INTERNET"
            adr = card.add("adr")
            adr.value = vobject.vcard.Address(street=f"{i} Main Street", city="Springfield",
                                              code="12345", country="USA")
            adr.type_param = "HOME"
            card.add("bday").value = f"19{60 + i}-03-12"
            card.add("note").value = "first line\nsecond, with a comma; and semicolon"
            photo = card.add("photo")
            photo.encoding_param = "b"
            photo.type_param = "PNG"
            photo.value = b"\x89PNG\r\n\x1a\n" + bytes(range(256))
            cards.append(card.serialize())
        with open(sys.argv[2], "w", encoding="utf-8", newline="") as out:
            out.write("".join(cards))
        return

    with open(sys.argv[1], encoding="utf-8", newline="") as source:
        text = source.read()
    with open(sys.argv[2], encoding="utf-8") as source:
        expected = json.load(source)
    cards = list(vobject.readComponents(text, validate=False))
    raws = raw_photos(text)
    if len(cards) != len(expected):
        raise SystemExit(f"vobject reads {len(cards)} cards, the backup holds {len(expected)}")
    for i, (card, raw, want) in enumerate(zip(cards, raws, expected)):
        check(card, raw, want, f"card {i + 1}")
    print(f"vobject agrees on {len(cards)} cards")


main()
