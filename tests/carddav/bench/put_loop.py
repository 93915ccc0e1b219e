"""The plain client a push is measured against: the same cards, one PUT
each with If-None-Match: *, one after another on one kept-open connection
of Python's http.client.

    put_loop.py BOOK_URL USER PASSWORD CARDS.vcf

Prints the seconds the PUTs took; exit 1 on any answer but 201/204.
"""
import base64
import http.client
import sys
import time
import urllib.parse


def cards(text):
    at = 0
    while True:
        begin = text.find("BEGIN:VCARD", at)
        if begin < 0:
            return
        end = text.index("END:VCARD\r\n", begin) + len("END:VCARD\r\n")
        yield text[begin:end]
        at = end


def main(argv):
    url, user, password, path = argv[1:5]
    book = urllib.parse.urlsplit(url)
    with open(path, encoding="utf-8", newline="") as file:
        all_cards = list(cards(file.read()))
    token = base64.b64encode(("%s:%s" % (user, password)).encode()).decode()
    connection = http.client.HTTPConnection(book.netloc)
    start = time.monotonic()
    for card in all_cards:
        uid = card.split("\r\nUID:urn:uuid:", 1)[1].split("\r\n", 1)[0]
        connection.request("PUT", book.path + uid + ".vcf", body=card.encode("utf-8"),
                           headers={"Authorization": "Basic " + token,
                                    "Content-Type": "text/vcard; charset=utf-8",
                                    "If-None-Match": "*"})
        response = connection.getresponse()
        response.read()
        if response.status not in (201, 204):
            sys.exit("PUT: %d" % response.status)
    print("%.3f" % (time.monotonic() - start))


if __name__ == "__main__":
    main(sys.argv)
