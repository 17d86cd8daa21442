# A real SMTP server for the e-mail tests: aiosmtpd on the address and port
# given. Each message it takes is read back with Python's standard e-mail
# parser; what it holds goes to <folder>/<n>.txt and its attachments to
# <folder>/<n>-<file name>. The summary is written last and appears under its
# name only when whole, so a test that finds it finds the attachments too.
# Recipients whose address holds "refused" are turned away with the server's
# own words. Every address asked for in RCPT TO, taken or not, is appended to
# <folder>/rcpt.log. Prints "ready" once it listens and runs until it is terminated.
import email
import email.policy
import os
import signal
import sys
import time

from aiosmtpd.controller import Controller

host, port, folder = sys.argv[1], int(sys.argv[2]), sys.argv[3]


class Handler:
    count = 0

    async def handle_RCPT(self, server, session, envelope, address, rcpt_options):
        with open("%s/rcpt.log" % folder, "a", encoding="utf-8") as log:
            log.write(address + "\n")
        if "refused" in address:
            return "550 5.1.1 <%s>: Recipient address rejected: no such mailbox here" % address
        envelope.rcpt_tos.append(address)
        return "250 OK"

    async def handle_DATA(self, server, session, envelope):
        Handler.count += 1
        n = Handler.count
        message = email.message_from_bytes(envelope.original_content, policy=email.policy.default)
        body = message.get_body(preferencelist=("plain",)).get_content()
        lines = [
            "from=%s" % envelope.mail_from,
            "rcpt=%s" % ",".join(envelope.rcpt_tos),
            "subject=%s" % message["subject"],
            "to=%s" % message["to"],
            "cc=%s" % (message["cc"] or ""),
            "body=%s" % body.replace("\r\n", "\n").rstrip("\n").replace("\n", "\\n"),
        ]
        for part in message.iter_attachments():
            name = part.get_filename()
            data = part.get_content()
            with open("%s/%d-%s" % (folder, n, name), "wb") as out:
                out.write(data)
            lines.append("attachment=%s %d" % (name, len(data)))
        summary = "%s/%d.txt" % (folder, n)
        with open(summary + ".part", "w", encoding="utf-8") as out:
            out.write("\n".join(lines) + "\n")
        os.replace(summary + ".part", summary)
        return "250 Message accepted for delivery"


controller = Controller(Handler(), hostname=host, port=port)
controller.start()
print("ready", flush=True)
signal.signal(signal.SIGTERM, lambda *_: sys.exit(0))
try:
    while True:
        time.sleep(1)
finally:
    controller.stop()
