#!/usr/bin/python3
"""A mail sink on 127.0.0.1 for the tests: STARTTLS with a test CA, AUTH only after TLS, a refused
recipient and a slow answer to a message's end on request. Each message is stored raw (msg-N.eml) with a
summary (msg-N.json) read by Python's email parser; the protocol steps go to events.txt. Prints "READY <port>" when it listens."""

import argparse
import asyncio
import hashlib
import json
import os
import socket
import ssl
import subprocess
import sys
from email import policy
from email.parser import BytesParser

from aiosmtpd.controller import Controller
from aiosmtpd.smtp import SMTP, AuthResult



def port_below_outgoing_range():
    """A port free now, below the system's range for outgoing connections: the sink binds it only later,
    and a port from that range may meanwhile become the local end of some client's connection."""
    import random
    low = 32768
    try:
        with open("/proc/sys/net/ipv4/ip_local_port_range") as f:
            low = max(2048, int(f.read().split()[0]))
    except (OSError, ValueError, IndexError):
        pass
    first, count = low // 2, low - low // 2
    start = random.randrange(count)
    for i in range(count):
        port = first + (start + i) % count
        with socket.socket() as s:
            try:
                s.bind(("127.0.0.1", port))
            except OSError:
                continue
            return port
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]

def make_certs(folder):
    """A CA and a server certificate for localhost and 127.0.0.1, signed by it (kept when present)."""
    os.makedirs(folder, exist_ok=True)
    ca_key, ca_crt = os.path.join(folder, "ca.key"), os.path.join(folder, "ca.crt")
    key, csr, crt = (os.path.join(folder, n) for n in ("server.key", "server.csr", "server.crt"))
    if os.path.exists(crt):
        return crt, key
    run = lambda *a: subprocess.run(a, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    run("openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2", "-subj", "/CN=Kolvanex Test CA",
        "-keyout", ca_key, "-out", ca_crt, "-addext", "basicConstraints=critical,CA:TRUE",
        "-addext", "keyUsage=critical,keyCertSign,cRLSign")
    run("openssl", "req", "-newkey", "rsa:2048", "-nodes", "-subj", "/CN=localhost", "-keyout", key, "-out", csr)
    ext = os.path.join(folder, "server.ext")
    with open(ext, "w") as f:
        f.write("subjectAltName=DNS:localhost,IP:127.0.0.1\nbasicConstraints=CA:FALSE\n"
                "keyUsage=digitalSignature,keyEncipherment\nextendedKeyUsage=serverAuth\n")
    run("openssl", "x509", "-req", "-in", csr, "-CA", ca_crt, "-CAkey", ca_key, "-CAcreateserial", "-days", "2",
        "-out", crt, "-extfile", ext)
    return crt, key


def payload_bytes(part):
    """What a reader gets from an attachment: its decoded bytes, or for an enclosed message (which has no
    transfer encoding of its own) the message as the parser read it, lines ending in CR LF."""
    if part.get_content_maintype() == "message" and part.is_multipart():
        inner = part.get_payload(0)
        return inner.as_bytes(policy=inner.policy.clone(linesep="\r\n", max_line_length=0))
    return part.get_payload(decode=True) or b""


class Sink:
    def __init__(self, out, refuse, answer_after=0.0):
        self.out, self.refuse, self.rcpts, self.count = out, refuse, 0, 0
        self.answer_after = answer_after

    def event(self, text):
        with open(os.path.join(self.out, "events.txt"), "a") as f:
            f.write(text + "\n")

    async def handle_EHLO(self, server, session, envelope, hostname, responses):
        self.event("EHLO tls=%d" % (1 if session.ssl else 0))
        session.host_name = hostname
        return responses

    async def handle_STARTTLS(self, server, session, envelope):
        self.event("STARTTLS")
        return True

    async def handle_RCPT(self, server, session, envelope, address, rcpt_options):
        self.rcpts += 1
        self.event("RCPT " + address)
        if self.rcpts in self.refuse:
            return "550 5.1.1 Mailbox unavailable - " + address
        envelope.rcpt_tos.append(address)
        return "250 OK"

    async def handle_DATA(self, server, session, envelope):
        self.count += 1
        raw = envelope.original_content or envelope.content
        base = os.path.join(self.out, "msg-%d" % self.count)
        with open(base + ".eml", "wb") as f:
            f.write(raw)
        msg = BytesParser(policy=policy.default).parsebytes(raw)
        text = msg.get_body(preferencelist=("plain",))
        summary = {
            "mail_from": envelope.mail_from,
            "rcpt_tos": envelope.rcpt_tos,
            "headers": [[k, str(v)] for k, v in msg.items()],
            "subject": str(msg["subject"]),
            "from": str(msg["from"]),
            "to": str(msg["to"]),
            "text": text.get_content() if text is not None else "",
            "attachments": [
                {"name": part.get_filename(), "type": part.get_content_type(),
                 "sha256": hashlib.sha256(payload_bytes(part)).hexdigest()}
                for part in msg.iter_attachments()],
            "tls": 1 if session.ssl else 0,
        }
        with open(base + ".json.part", "w") as f:
            json.dump(summary, f)
        os.replace(base + ".json.part", base + ".json")
        self.event("DATA")
        if self.answer_after > 0:
            # A slow server: the message is stored, the answer comes later.
            self.event("HELD")
            await asyncio.sleep(self.answer_after)
        return "250 Message accepted"


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--out", required=True)
    ap.add_argument("--certs", help="folder of the test CA; STARTTLS offered when given")
    ap.add_argument("--login", help="user:password; AUTH required")
    ap.add_argument("--refuse", type=int, action="append", default=[], help="refuse the Nth RCPT with 550")
    ap.add_argument("--answer-after", type=float, default=0.0,
                    help="seconds between storing a message and the answer to its end")
    args = ap.parse_args()
    os.makedirs(args.out, exist_ok=True)
    sink = Sink(args.out, set(args.refuse), args.answer_after)
    kwargs = {}
    if args.certs:
        crt, key = make_certs(args.certs)
        ctx = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
        ctx.load_cert_chain(crt, key)
        kwargs.update(tls_context=ctx, require_starttls=bool(args.login))
    if args.login:
        user, password = args.login.split(":", 1)

        def check(server, session, envelope, mechanism, auth_data):
            sink.event("AUTH " + mechanism)
            ok = auth_data.login.decode() == user and auth_data.password.decode() == password
            return AuthResult(success=ok, handled=False)

        kwargs.update(authenticator=check, auth_required=True, auth_require_tls=True)
    else:
        kwargs.update(auth_require_tls=True)
    port = port_below_outgoing_range()
    controller = Controller(sink, hostname="127.0.0.1", port=port, **kwargs)
    controller.start()
    print("READY %d" % port, flush=True)
    try:
        sys.stdin.read()  # ends when the test closes our stdin or stops us
    finally:
        controller.stop()


if __name__ == "__main__":
    main()
