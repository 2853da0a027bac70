#!/usr/bin/env python3
"""The other end of the statistics protocol in the tests: Python's own
XML-RPC codec (xmlrpc.client), an implementation independent of the
library's. Works on the files of one folder, without a network:

  NAME.dump  a Python expression: a value, or a Fault; its method-response
             text, as xmlrpc.client.dumps writes it, goes to NAME.xml.
  NAME.xml   (given, or written from NAME.dump) an XML-RPC call or response
             text; how xmlrpc.client.loads reads it goes to NAME.read.

NAME.read is one line in the form the C++ test prints values in:
  call METHOD [param,...] | response VALUE | fault CODE "TEXT" | refused ERROR
with a value as i:7 (int), b:1 (boolean), d:3fb999999999999a (the double's
64 bits), s:"text" (UTF-8 bytes outside printable ASCII, and " and \\, as
\\xHH), B:0a0b (base64 bytes), nil, t:20260101T10:11:12 (dateTime),
[item,...] (array), {name:item,...} (struct).

Usage: xmlrpc_peer.py FOLDER
"""
import datetime
import math
import os
import struct
import sys
import xmlrpc.client


def text(value):
    out = []
    for byte in value.encode("utf-8", "surrogatepass"):
        if 0x20 <= byte < 0x7F and byte not in (ord('"'), ord("\\")):
            out.append(chr(byte))
        else:
            out.append("\\x%02x" % byte)
    return '"' + "".join(out) + '"'


def canonical(value):
    if isinstance(value, bool):
        return "b:%d" % value
    if isinstance(value, int):
        return "i:%d" % value
    if isinstance(value, float):
        return "d:%016x" % struct.unpack("<Q", struct.pack("<d", value))[0]
    if isinstance(value, str):
        return "s:" + text(value)
    if isinstance(value, (bytes, bytearray)):
        return "B:" + bytes(value).hex()
    if isinstance(value, xmlrpc.client.Binary):
        return "B:" + value.data.hex()
    if value is None:
        return "nil"
    if isinstance(value, datetime.datetime):
        return "t:" + value.strftime("%Y%m%dT%H:%M:%S")
    if isinstance(value, (list, tuple)):
        return "[" + ",".join(canonical(item) for item in value) + "]"
    if isinstance(value, dict):
        return "{" + ",".join(text(k) + ":" + canonical(v) for k, v in value.items()) + "}"
    raise TypeError("no canonical form for %r" % (value,))


def read(xml):
    try:
        params, method = xmlrpc.client.loads(xml, use_builtin_types=True)
    except xmlrpc.client.Fault as fault:
        return "fault %d %s" % (fault.faultCode, text(fault.faultString))
    except Exception as error:  # whatever the reader refuses the text with
        return "refused " + type(error).__name__
    if method is not None:
        return "call %s %s" % (method, canonical(params))
    return "response " + canonical(params[0])


# What the expressions may use: they come from the test, not from a peer.
NAMES = {
    "range": range,
    "enumerate": enumerate,
    "inf": math.inf,
    "nan": math.nan,
    "Fault": xmlrpc.client.Fault,
    "Binary": xmlrpc.client.Binary,
    "DateTime": xmlrpc.client.DateTime,
}


def main(folder):
    names = sorted(os.listdir(folder))
    for name in names:
        if name.endswith(".dump"):
            with open(os.path.join(folder, name), encoding="utf-8") as source:
                value = eval(source.read(), dict(NAMES, __builtins__={}))
            if isinstance(value, xmlrpc.client.Fault):
                xml = xmlrpc.client.dumps(value, methodresponse=True)
            else:
                xml = xmlrpc.client.dumps((value,), methodresponse=True, allow_none=True)
            with open(os.path.join(folder, name[:-5] + ".xml"), "wb") as target:
                target.write(xml.encode("utf-8", "surrogatepass"))
    for name in sorted(os.listdir(folder)):
        if name.endswith(".xml"):
            with open(os.path.join(folder, name), "rb") as source:
                result = read(source.read())
            with open(os.path.join(folder, name[:-4] + ".read"), "w", encoding="ascii") as target:
                target.write(result + "\n")


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    main(sys.argv[1])
