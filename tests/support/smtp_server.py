"""A real SMTP server on loopback for the tests (aiosmtpd).

Prints "READY <port>" once it listens, then runs until its standard input closes. Each message
it accepts is written to the folder as N.eml (the data as received) and N.json (the envelope and
the message as Python's mail parser reads it), each renamed into place when complete.

Modes:
  accept   takes every message
  reject   refuses every recipient (550)
  hold     keeps the reply to DATA until a file named "release" appears in the folder
  silent   accepts connections and never says anything
  toobig   refuses every message after its data (552 5.3.4 message file too big)

Security (--tls): "none", "starttls" (offered after EHLO) or "tls" (from the first byte). The
certificate is made at start by a test authority of the server's own (ca.pem in the folder), for
--cert-name (DNS name, and 127.0.0.1). --auth USER:PASSWORD makes a login required, over TLS only.
--size-limit N offers SIZE N and refuses larger messages at MAIL FROM. --fqdn refuses a greeting
that is neither a full name nor an address literal (as reject_non_fqdn_helo_hostname does). Every
greeting's name is written to ehlo.txt in the folder.
"""
import argparse
import asyncio
import base64
import email
import email.policy
import json
import os
import socket
import ssl
import subprocess
import sys
import threading


def store(folder, envelope, session, implicit_tls):
    count = len([n for n in os.listdir(folder) if n.endswith(".json")])
    base = os.path.join(folder, str(count + 1))
    with open(base + ".eml.tmp", "wb") as f:
        f.write(envelope.content)
    os.replace(base + ".eml.tmp", base + ".eml")
    parsed = email.message_from_bytes(envelope.content, policy=email.policy.default)
    parts = []
    for part in parsed.walk():
        if part.is_multipart():
            continue
        payload = part.get_payload(decode=True) or b""
        parts.append({"type": part.get_content_type(), "charset": part.get_content_charset() or "",
                      "filename": part.get_filename() or "", "encoding": part.get("Content-Transfer-Encoding", ""),
                      "data": base64.b64encode(payload).decode("ascii")})
    with open(base + ".json.tmp", "w") as f:
        json.dump({"secure": implicit_tls or session.ssl is not None,
                   "login": getattr(session, "nv_user", ""),
                   "mail_from": envelope.mail_from, "rcpt_tos": envelope.rcpt_tos,
                   "headers": {k: str(v) for k, v in parsed.items()},
                   "from": [[a.display_name, a.addr_spec] for a in parsed["From"].addresses],
                   "to": [[a.display_name, a.addr_spec] for a in parsed["To"].addresses],
                   "parts": parts}, f)
    os.replace(base + ".json.tmp", base + ".json")


class Handler:
    def __init__(self, folder, mode, implicit_tls=False, fqdn=False):
        self.folder = folder
        self.mode = mode
        self.implicit_tls = implicit_tls
        self.fqdn = fqdn

    def _greeted(self, hostname):
        with open(os.path.join(self.folder, "ehlo.txt"), "a") as f:
            f.write(hostname + "\n")
        return not self.fqdn or "." in hostname or hostname.startswith("[")

    async def handle_EHLO(self, server, session, envelope, hostname, responses):
        if not self._greeted(hostname):
            session.host_name = None
            return ["504 5.5.2 %s: Helo command rejected: need fully-qualified hostname" % hostname]
        session.host_name = hostname
        return responses

    async def handle_HELO(self, server, session, envelope, hostname):
        if not self._greeted(hostname):
            return "504 5.5.2 %s: Helo command rejected: need fully-qualified hostname" % hostname
        session.host_name = hostname
        return "250 %s" % server.hostname

    async def handle_RCPT(self, server, session, envelope, address, rcpt_options):
        if self.mode == "reject":
            return "550 5.1.1 No such mailbox"
        envelope.rcpt_tos.append(address)
        return "250 OK"

    async def handle_DATA(self, server, session, envelope):
        if self.mode == "toobig":
            return "552 5.3.4 message file too big"
        if self.mode == "hold":
            while not os.path.exists(os.path.join(self.folder, "release")):
                await asyncio.sleep(0.02)
        store(self.folder, envelope, session, self.implicit_tls)
        return "250 Message accepted"


def make_certificates(folder, name):
    """A test authority (ca.pem) and a certificate it signs for `name` and 127.0.0.1."""
    def openssl(*args):
        subprocess.run(["openssl", *args], check=True, capture_output=True)
    ca_key, ca = os.path.join(folder, "ca.key"), os.path.join(folder, "ca.pem")
    key, csr, cert = (os.path.join(folder, n) for n in ("server.key", "server.csr", "server.pem"))
    ext = os.path.join(folder, "server.ext")
    openssl("req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2", "-subj", "/CN=Autoridad de pruebas",
            "-keyout", ca_key, "-out", ca)
    openssl("req", "-newkey", "rsa:2048", "-nodes", "-subj", "/CN=" + name, "-keyout", key, "-out", csr)
    with open(ext, "w") as f:
        f.write("subjectAltName=DNS:%s,IP:127.0.0.1\n" % name)
    openssl("x509", "-req", "-in", csr, "-CA", ca, "-CAkey", ca_key, "-CAcreateserial", "-days", "2",
            "-extfile", ext, "-out", cert)
    context = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
    context.load_cert_chain(cert, key)
    return context


class Authenticator:
    def __init__(self, user, password):
        self.user, self.password = user.encode(), password.encode()

    def __call__(self, server, session, envelope, mechanism, auth_data):
        from aiosmtpd.smtp import AuthResult
        ok = getattr(auth_data, "login", None) == self.user and getattr(auth_data, "password", None) == self.password
        if ok:
            session.nv_user = self.user.decode()
        return AuthResult(success=ok, handled=False)


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--dir", required=True)
    parser.add_argument("--mode", default="accept", choices=["accept", "reject", "hold", "silent", "toobig"])
    parser.add_argument("--tls", default="none", choices=["none", "starttls", "tls"])
    parser.add_argument("--cert-name", default="localhost")
    parser.add_argument("--auth", default="")
    parser.add_argument("--size-limit", type=int, default=0)
    parser.add_argument("--fqdn", action="store_true")
    args = parser.parse_args()

    if args.mode == "silent":
        listener = socket.socket()
        listener.bind(("127.0.0.1", 0))
        listener.listen(8)
        held = []

        def take():
            while True:
                conn, _ = listener.accept()
                held.append(conn)

        threading.Thread(target=take, daemon=True).start()
        print("READY", listener.getsockname()[1], flush=True)
        sys.stdin.read()
        return

    from aiosmtpd.controller import Controller

    options = {}
    if args.tls != "none":
        context = make_certificates(args.dir, args.cert_name)
        options["tls_context" if args.tls == "starttls" else "ssl_context"] = context
        if args.tls == "starttls":
            options["require_starttls"] = False
    if args.auth:
        user, password = args.auth.split(":", 1)
        # The server takes a TLS connection from the first byte for clear text: it must not refuse
        # a login on it.
        options.update(authenticator=Authenticator(user, password), auth_required=True,
                       auth_require_tls=args.tls != "tls")
    controller = Controller(Handler(args.dir, args.mode, args.tls == "tls", args.fqdn), hostname="127.0.0.1",
                            port=free_port(), data_size_limit=args.size_limit or None, enable_SMTPUTF8=True, **options)
    controller.start()
    print("READY", controller.port, flush=True)
    sys.stdin.read()
    controller.stop()


if __name__ == "__main__":
    main()
