#!/usr/bin/env python3
"""Builds the signed provisioning packages ("cpf_<id>.cpf") from operators.toml.

Each package is a cabinet holding one "_setup.xml" (a wap-provisioningdoc),
made with gcab (MSZIP) and signed with osslsigncode, which reserves 20 bytes
in the cabinet header locating the PKCS #7 signature appended after the
cabinet's last byte.

The signing key is never kept in the tree. Make one once with --make-key;
the public certificate goes beside the packages and the handheld trusts it.

  build_packages.py --make-key            # new key + certificate
  build_packages.py                       # build all six packages
  build_packages.py --check FILE...       # check the layout of packages
"""

import argparse
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import tomllib
from pathlib import Path
from xml.sax.saxutils import quoteattr

HERE = Path(__file__).resolve().parent
ROOT = HERE.parent.parent
DEFAULT_OUT = ROOT / "desktop" / "resources" / "packages"
DEFAULT_CERT = DEFAULT_OUT / "kelvo-packages.crt"
DEFAULT_KEY = Path(os.environ.get("KELVO_PACKAGE_KEY",
                                  Path.home() / ".config" / "kelvo" / "package-signing.key"))

INTERNET_NETWORK = "{436EF144-B4FB-4863-A041-8F905A62C572}"
WORK_NETWORK = "{A1182988-0D73-439e-87AD-2A5B369F808B}"
MAX_RAS_NAME = 20
# Fixed file time inside the cabinet, so a rebuild differs only in the signature.
FILE_TIME = 1199145600  # 2008-01-01 00:00 UTC


def parm(name, value, datatype=None):
    extra = f" datatype={quoteattr(datatype)}" if datatype else ""
    return f"<parm name={quoteattr(name)} value={quoteattr(str(value))}{extra}/>"


def block(kind, lines):
    out = [f"<characteristic type={quoteattr(kind)}>"]
    out += ["  " + line for line in lines]
    out.append("</characteristic>")
    return out


def setup_xml(op):
    web = op["prefix"] + " Internet"
    mms = op["prefix"] + " MMS"
    for name in (web, mms):
        if len(name) > MAX_RAS_NAME:
            raise SystemExit(f"{op['name']}: connection name {name!r} is longer than {MAX_RAS_NAME}")

    def gprs(name, dest, apn, user, password):
        return block(name, [parm("DestId", dest)]
                     + block("DevSpecificCellular", [parm("GPRSInfoAccessPointName", apn),
                                                     parm("GPRSInfoAddress", "")])
                     + [parm("UserName", user), parm("Password", password),
                        parm("DnsAddr", ""), parm("AltDnsAddr", ""), parm("Enabled", "1")])

    def proxy(name, dest):
        return block(name, [parm("SrcId", op["web_id"]), parm("DestId", dest),
                            parm("Proxy", op["proxy"]), parm("Type", "0"),
                            parm("UserName", ""), parm("Password", "")])

    doc = []
    doc += block("CM_Planner", block("PreferredConnections", [parm(INTERNET_NETWORK, web)]))
    doc += block("CM_GPRSEntries",
                 gprs(web, op["web_id"], op["internet_apn"], op["internet_user"], op["internet_password"])
                 + gprs(mms, op["mms_id"], op["mms_apn"], op["mms_user"], op["mms_password"]))
    doc += block("CM_ProxyEntries",
                 proxy("HTTP-" + op["web_id"], INTERNET_NETWORK)
                 + proxy("null-corp-" + op["web_id"], WORK_NETWORK))
    doc += block("Registry",
                 block("HKLM\\SOFTWARE\\Jataayu\\MMS\\Profiles\\" + mms,
                       [parm("Data Connections", op["mms_id"], "string"),
                        parm("IP Address", op["mms_gateway"], "string"),
                        parm("Port", op["mms_port"], "integer"),
                        parm("Gateway", op["mms_gateway_type"], "integer"),
                        parm("MMSC URL", op["mmsc_url"], "string")])
                 + block("HKLM\\SOFTWARE\\Microsoft\\MMS\\Settings",
                         [parm("Connection", mms, "string")])
                 + block("HKLM\\SOFTWARE\\Jataayu\\MMS\\Profiles",
                         [parm("ActiveProfile", mms, "string")]))
    doc += block("CM_Networks",
                 block(op["prefix"] + " WEB", [parm("DestId", op["web_id"])])
                 + block(mms, [parm("DestId", op["mms_id"])]))
    lines = ['<?xml version="1.0" encoding="utf-8"?>', "<wap-provisioningdoc>"]
    lines += ["  " + line for line in doc]
    lines.append("</wap-provisioningdoc>")
    return "\r\n".join(lines) + "\r\n"


def check_layout(data, label):
    """Raises SystemExit unless `data` is a package laid out as the handheld expects."""
    def fail(why):
        raise SystemExit(f"{label}: {why}")
    if len(data) < 60 or data[:4] != b"MSCF":
        fail("not a cabinet")
    (cb_cabinet, coff_files, minor, major, folders, files, flags, _set_id, index,
     cb_header, cb_folder, cb_data) = struct.unpack_from("<4xI4xI4xBBHHHHHHBB", data, 4)
    if (major, minor) != (1, 3):
        fail(f"version {major}.{minor}, not 1.3")
    if folders != 1 or files != 1 or index != 0:
        fail("needs exactly one folder and one file")
    if flags != 0x0004 or cb_header != 20 or cb_folder != 0 or cb_data != 0:
        fail("needs a 20-byte header reserve and nothing else")
    magic, sig_pos, sig_len = struct.unpack_from("<III", data, 40)
    if magic != 0x00100000 or sig_pos != cb_cabinet or sig_pos + sig_len != len(data):
        fail("the reserve does not locate a signature after the cabinet")
    _start, blocks, compression = struct.unpack_from("<IHH", data, 60)
    if compression != 1 or blocks != 1:
        fail("needs MSZIP in one data block")
    name_end = data.index(b"\0", coff_files + 16)
    if data[coff_files + 16:name_end] != b"_setup.xml":
        fail("the file is not _setup.xml")
    return sig_len


def run(cmd, **kw):
    result = subprocess.run(cmd, capture_output=True, text=True, **kw)
    if result.returncode != 0:
        raise SystemExit(f"{cmd[0]} failed:\n{result.stdout}{result.stderr}")


def make_key(key, cert):
    if key.exists():
        raise SystemExit(f"{key} exists; remove it first to make a new key")
    key.parent.mkdir(parents=True, exist_ok=True)
    old = os.umask(0o077)
    try:
        run(["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-sha256",
             "-days", "10950", "-subj", "/O=Brumfel/CN=Kelvo Assistant Packages",
             "-addext", "basicConstraints=critical,CA:FALSE",
             "-addext", "keyUsage=critical,digitalSignature",
             "-addext", "extendedKeyUsage=codeSigning",
             "-keyout", str(key), "-out", str(cert)])
    finally:
        os.umask(old)
    print(f"key: {key}\ncertificate: {cert}")


def build(operators, key, cert, out):
    if not key.exists():
        raise SystemExit(f"no signing key at {key}; make one with --make-key or pass --key")
    for tool in ("gcab", "osslsigncode"):
        if not shutil.which(tool):
            raise SystemExit(f"{tool} is not installed")
    out.mkdir(parents=True, exist_ok=True)
    with tempfile.TemporaryDirectory() as tmp:
        tmp = Path(tmp)
        for op in operators:
            xml = tmp / "_setup.xml"
            xml.write_text(setup_xml(op), encoding="utf-8", newline="")
            os.utime(xml, (FILE_TIME, FILE_TIME))
            cab = tmp / "unsigned.cab"
            cab.unlink(missing_ok=True)
            run(["gcab", "--create", "--zip", "--nopath", str(cab), "_setup.xml"], cwd=tmp)
            target = out / f"cpf_{op['package']}.cpf"
            target.unlink(missing_ok=True)
            run(["osslsigncode", "sign", "-h", "sha256", "-certs", str(cert), "-key", str(key),
                 "-in", str(cab), "-out", str(target)])
            sig_len = check_layout(target.read_bytes(), target.name)
            print(f"{target.name}: {op['name']}, {target.stat().st_size} bytes, signature {sig_len}")


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--operators", type=Path, default=HERE / "operators.toml")
    parser.add_argument("--key", type=Path, default=DEFAULT_KEY)
    parser.add_argument("--cert", type=Path, default=DEFAULT_CERT)
    parser.add_argument("--out", type=Path, default=DEFAULT_OUT)
    parser.add_argument("--make-key", action="store_true", help="make a new signing key and certificate")
    parser.add_argument("--print-xml", type=int, metavar="PACKAGE", help="print one package's _setup.xml")
    parser.add_argument("--check", nargs="+", type=Path, metavar="FILE", help="check package layouts")
    args = parser.parse_args()

    if args.check:
        for path in args.check:
            print(f"{path}: ok, signature {check_layout(path.read_bytes(), str(path))} bytes")
        return
    operators = tomllib.loads(args.operators.read_text(encoding="utf-8"))["operator"]
    for op in operators:
        if op["package"] != op["text_id"] + 1024:
            raise SystemExit(f"{op['name']}: package id must be its text id + 1024")
    if args.print_xml is not None:
        match = [op for op in operators if op["package"] == args.print_xml]
        if not match:
            raise SystemExit(f"no operator has package {args.print_xml}")
        sys.stdout.write(setup_xml(match[0]))
        return
    if args.make_key:
        make_key(args.key, args.cert)
        return
    build(operators, args.key, args.cert, args.out)


if __name__ == "__main__":
    main()
