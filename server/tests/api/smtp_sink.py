#!/usr/bin/env python3
"""A tiny SMTP server for the mail tests: stores every message it accepts.

Usage: smtp_sink.py PORT FOLDER [REFUSED_RECIPIENT...]

For each message, FOLDER/N.eml holds the bytes received and FOLDER/N.json what Python's own mail
parser reads in it (envelope, decoded headers, decoded body). FOLDER/ready is written once the port
listens. Recipients named on the command line are refused with 550.
"""
import json
import os
import socketserver
import sys
import threading
from email import policy
from email.parser import BytesParser

PORT = int(sys.argv[1])
FOLDER = sys.argv[2]
REFUSED = {a.lower() for a in sys.argv[3:]}
counter = [0]
lock = threading.Lock()


def store(envelope_from, recipients, data):
    message = BytesParser(policy=policy.default).parsebytes(data)
    with lock:
        counter[0] += 1
        base = os.path.join(FOLDER, str(counter[0]))
    with open(base + ".eml", "wb") as f:
        f.write(data)
    parsed = {
        "mail_from": envelope_from,
        "rcpt_to": recipients,
        "from": str(message["From"]),
        "to": str(message["To"]),
        "subject": str(message["Subject"]),
        "date": str(message["Date"]),
        "message_id": str(message["Message-ID"]),
        "content_type": message.get_content_type(),
        "charset": message.get_content_charset(),
        "defects": [type(d).__name__ for d in message.defects],
        "body": message.get_content(),
    }
    # Written under another name first: the test reads only complete files.
    with open(base + ".tmp", "w", encoding="utf-8") as f:
        json.dump(parsed, f, ensure_ascii=False)
    os.rename(base + ".tmp", base + ".json")


class Session(socketserver.StreamRequestHandler):
    def reply(self, line):
        self.wfile.write((line + "\r\n").encode())
        self.wfile.flush()

    def handle(self):
        self.reply("220 sink ESMTP")
        envelope_from, recipients = None, []
        while True:
            line = self.rfile.readline()
            if not line:
                return
            command = line.decode("utf-8", "replace").rstrip("\r\n")
            verb = command[:4].upper()
            if verb in ("EHLO", "HELO"):
                self.reply("250-sink")
                self.reply("250 8BITMIME")
            elif verb == "MAIL":
                envelope_from, recipients = command.split(":", 1)[1].strip().strip("<>"), []
                self.reply("250 OK")
            elif verb == "RCPT":
                address = command.split(":", 1)[1].strip().strip("<>")
                if address.lower() in REFUSED:
                    self.reply("550 5.1.1 mailbox unavailable")
                else:
                    recipients.append(address)
                    self.reply("250 OK")
            elif verb == "DATA":
                self.reply("354 end with <CRLF>.<CRLF>")
                lines = []
                while True:
                    chunk = self.rfile.readline()
                    if not chunk or chunk == b".\r\n":
                        break
                    lines.append(chunk[1:] if chunk.startswith(b"..") else chunk)
                store(envelope_from, recipients, b"".join(lines))
                self.reply("250 OK stored")
            elif verb == "RSET":
                envelope_from, recipients = None, []
                self.reply("250 OK")
            elif verb == "NOOP":
                self.reply("250 OK")
            elif verb == "QUIT":
                self.reply("221 bye")
                return
            else:
                self.reply("502 not implemented")


class Server(socketserver.ThreadingTCPServer):
    allow_reuse_address = True
    daemon_threads = True


if __name__ == "__main__":
    os.makedirs(FOLDER, exist_ok=True)
    with Server(("127.0.0.1", PORT), Session) as server:
        with open(os.path.join(FOLDER, "ready"), "w") as f:
            f.write("ok")
        server.serve_forever()
