"""A real SMTP server on loopback for the tests (aiosmtpd).

Prints "READY <port>" once it listens, then runs until its standard input closes. Each message
it accepts is written to the folder as N.eml (the data as received) and N.json (the envelope and
the message as Python's mail parser reads it), each renamed into place when complete.

Modes:
  accept   takes every message
  reject   refuses every recipient (550)
  hold     keeps the reply to DATA until a file named "release" appears in the folder
  silent   accepts connections and never says anything
"""
import argparse
import asyncio
import base64
import email
import email.policy
import json
import os
import socket
import sys
import threading


def store(folder, envelope):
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
        json.dump({"mail_from": envelope.mail_from, "rcpt_tos": envelope.rcpt_tos,
                   "headers": {k: str(v) for k, v in parsed.items()},
                   "from": [[a.display_name, a.addr_spec] for a in parsed["From"].addresses],
                   "to": [[a.display_name, a.addr_spec] for a in parsed["To"].addresses],
                   "parts": parts}, f)
    os.replace(base + ".json.tmp", base + ".json")


class Handler:
    def __init__(self, folder, mode):
        self.folder = folder
        self.mode = mode

    async def handle_RCPT(self, server, session, envelope, address, rcpt_options):
        if self.mode == "reject":
            return "550 5.1.1 No such mailbox"
        envelope.rcpt_tos.append(address)
        return "250 OK"

    async def handle_DATA(self, server, session, envelope):
        if self.mode == "hold":
            while not os.path.exists(os.path.join(self.folder, "release")):
                await asyncio.sleep(0.02)
        store(self.folder, envelope)
        return "250 Message accepted"


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--dir", required=True)
    parser.add_argument("--mode", default="accept", choices=["accept", "reject", "hold", "silent"])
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

    controller = Controller(Handler(args.dir, args.mode), hostname="127.0.0.1", port=free_port(),
                            data_size_limit=None, enable_SMTPUTF8=True)
    controller.start()
    print("READY", controller.port, flush=True)
    sys.stdin.read()
    controller.stop()


if __name__ == "__main__":
    main()
