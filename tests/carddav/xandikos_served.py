"""Xandikos behind the two things it leaves to a front server: a user and
password (HTTP Basic) and TLS. For the CardDAV tests only.

    xandikos_served.py DIR PORT USER PASSWORD [CERT KEY]

Serves DIR on 127.0.0.1:PORT with an address book at /USER/contacts/addressbook/;
a request body over 100,000 bytes is refused with 413, as a front server
(nginx's client_max_body_size) would. While a file DIR/no-put-etag is there,
answers to PUT carry no ETag, as those of servers that change what they store;
while DIR/digest-only is there, only HTTP Digest is taken; while
DIR/dav-below is there, / is no DAV resource and /.well-known/carddav
leads to the user's principal.
"""
import base64
import hashlib
import hmac
import logging
import os
import re
import ssl
import sys

from aiohttp import web
from xandikos import web as xweb

NONCE = base64.b64encode(os.urandom(12)).decode()


def main(argv):
    directory, port, user, password = argv[1:5]
    principal = "/%s/" % user
    backend = xweb.XandikosBackend(directory)
    backend._mark_as_principal(principal)
    backend.create_principal(principal, create_defaults=True)
    dav = xweb.XandikosApp(backend, current_user_principal=principal)
    expected = "Basic " + base64.b64encode(("%s:%s" % (user, password)).encode()).decode()

    def digest_ok(method, given):
        # RFC 7616 with MD5 and qop=auth, as Baikal asks for it.
        if not given.startswith("Digest "):
            return False
        pairs = re.findall(r'(\w+)=(?:"([^"]*)"|([^,\s]*))', given[7:])
        fields = {name: quoted or bare for name, quoted, bare in pairs}
        if fields.get("username") != user or fields.get("nonce") != NONCE:
            return False
        md5 = lambda text: hashlib.md5(text.encode()).hexdigest()
        ha1 = md5("%s:%s:%s" % (user, fields.get("realm", ""), password))
        ha2 = md5("%s:%s" % (method, fields.get("uri", "")))
        answer = md5(":".join([ha1, NONCE, fields.get("nc", ""), fields.get("cnonce", ""),
                               fields.get("qop", ""), ha2]))
        return hmac.compare_digest(answer, fields.get("response", ""))

    @web.middleware
    async def front(request, handler):
        # What a front server does before Xandikos sees the request.
        if (request.content_length or 0) > 100_000:
            return web.Response(status=413, text="Request body too large")
        given = request.headers.get("Authorization", "")
        if os.path.exists(os.path.join(directory, "digest-only")):
            if not digest_ok(request.method, given):
                challenge = 'Digest realm="test", qop="auth", nonce="%s"' % NONCE
                return web.Response(status=401, headers={"WWW-Authenticate": challenge})
        elif not hmac.compare_digest(given.encode(), expected.encode()):
            return web.Response(status=401, headers={"WWW-Authenticate": 'Basic realm="test"'})
        response = await handler(request)
        # As servers that change a card they store answer: no ETag.
        if request.method == "PUT" and os.path.exists(os.path.join(directory, "no-put-etag")):
            response.headers.pop("ETag", None)
        return response

    def dav_below():
        return os.path.exists(os.path.join(directory, "dav-below"))

    async def handle(request):
        # A server whose own address is no DAV resource (a web site, as
        # Nextcloud's): only the well-known place leads on.
        if dav_below() and request.path == "/":
            return web.Response(status=404, text="Not a DAV resource")
        return await dav.aiohttp_handler(request, "/")

    async def well_known(request):
        return web.HTTPMovedPermanently(principal if dav_below() else "/")

    app = web.Application(middlewares=[front], client_max_size=100_000)
    for path in xweb.WELLKNOWN_DAV_PATHS:
        app.router.add_route("*", path, well_known)
    app.router.add_route("*", "/{path_info:.*}", handle)
    context = None
    if len(argv) > 6:
        context = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
        context.load_cert_chain(argv[5], argv[6])
    logging.basicConfig(level=logging.WARNING)
    web.run_app(app, host="127.0.0.1", port=int(port), ssl_context=context, print=None)


if __name__ == "__main__":
    main(sys.argv)
