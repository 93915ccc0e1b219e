"""An address book as a CardDAV client nobody here wrote sees it: lists the
cards with PROPFIND, fetches each with GET and reads it with vobject.

    cards_on_server.py list BOOK_URL USER PASSWORD CA
        one line per card, by href: HREF TAB ETAG TAB UID TAB FN
    cards_on_server.py put BOOK_URL USER PASSWORD CA NAME FILE
        puts FILE's card at BOOK_URL + NAME, over whatever is there

CA is the certificate to trust for https ("-" for none). Exit 1 with the
reason when a request fails or a card does not parse.
"""
import base64
import http.client
import ssl
import sys
import urllib.parse
import xml.etree.ElementTree as ET

import vobject

DAV = "{DAV:}"


class Book:
    def __init__(self, url, user, password, ca):
        self.url = urllib.parse.urlsplit(url)
        if self.url.scheme == "https":
            context = ssl.create_default_context(cafile=None if ca == "-" else ca)
            self.connection = http.client.HTTPSConnection(self.url.netloc, context=context)
        else:
            self.connection = http.client.HTTPConnection(self.url.netloc)
        token = base64.b64encode(("%s:%s" % (user, password)).encode()).decode()
        self.headers = {"Authorization": "Basic " + token}

    def request(self, method, path, body=None, headers=None):
        all_headers = dict(self.headers)
        all_headers.update(headers or {})
        self.connection.request(method, path, body=body, headers=all_headers)
        response = self.connection.getresponse()
        data = response.read()
        if response.status >= 300:
            sys.exit("%s %s: %d %s" % (method, path, response.status, data[:200]))
        return response, data

    def members(self):
        body = ('<?xml version="1.0"?><propfind xmlns="DAV:"><prop><getetag/>'
                "<resourcetype/></prop></propfind>")
        _, data = self.request("PROPFIND", self.url.path, body,
                               {"Depth": "1", "Content-Type": "application/xml"})
        found = []
        for response in ET.fromstring(data).iter(DAV + "response"):
            href = urllib.parse.unquote(response.find(DAV + "href").text)
            if href.rstrip("/") == urllib.parse.unquote(self.url.path).rstrip("/"):
                continue
            etag = response.find(".//" + DAV + "getetag")
            if etag is not None and etag.text:
                found.append((href, etag.text))
        return sorted(found)


def main(argv):
    command, url, user, password, ca = argv[1:6]
    book = Book(url, user, password, ca)
    if command == "put":
        name, path = argv[6:8]
        with open(path, "rb") as card:
            book.request("PUT", book.url.path + name, card.read(),
                         {"Content-Type": "text/vcard; charset=utf-8"})
        return
    for href, etag in book.members():
        _, data = book.request("GET", urllib.parse.quote(href))
        card = vobject.readOne(data.decode("utf-8"))
        uid = card.uid.value if "uid" in card.contents else ""
        fn = card.fn.value if "fn" in card.contents else ""
        print("%s\t%s\t%s\t%s" % (href, etag, uid, fn))


if __name__ == "__main__":
    main(sys.argv)
