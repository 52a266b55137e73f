"""A loopback SMTP server for tests: stores each mail and its envelope in a folder.

Usage: smtp_peer.py PORT SPOOL_DIR [USER PASSWORD]
With USER and PASSWORD, AUTH LOGIN/PLAIN is offered and required before MAIL.
Each mail becomes NNNN.eml (the data as received) and NNNN.env (one line each:
"auth <user>", "from <address>", "to <address>").
"""
import os
import signal
import sys

from aiosmtpd.controller import Controller
from aiosmtpd.smtp import AuthResult, LoginPassword


class SpoolHandler:
    def __init__(self, spool):
        self.spool = spool
        self.count = 0

    async def handle_DATA(self, server, session, envelope):
        self.count += 1
        base = os.path.join(self.spool, "%04d" % self.count)
        with open(base + ".tmp", "wb") as f:
            f.write(envelope.original_content or envelope.content)
        with open(base + ".env", "w") as f:
            user = session.auth_data.login.decode() if session.auth_data else ""
            f.write("auth %s\n" % user)
            f.write("from %s\n" % envelope.mail_from)
            for rcpt in envelope.rcpt_tos:
                f.write("to %s\n" % rcpt)
        # The .eml appears last, so a reader that sees it sees the envelope too.
        os.rename(base + ".tmp", base + ".eml")
        return "250 OK"


class Authenticator:
    def __init__(self, user, password):
        self.user = user.encode()
        self.password = password.encode()

    def __call__(self, server, session, envelope, mechanism, auth_data):
        if isinstance(auth_data, LoginPassword) and auth_data.login == self.user \
                and auth_data.password == self.password:
            return AuthResult(success=True, auth_data=auth_data)
        return AuthResult(success=False, handled=False)


def main():
    port = int(sys.argv[1])
    spool = sys.argv[2]
    kwargs = {}
    if len(sys.argv) >= 5:
        kwargs = dict(authenticator=Authenticator(sys.argv[3], sys.argv[4]),
                      auth_required=True, auth_require_tls=False)
    controller = Controller(SpoolHandler(spool), hostname="127.0.0.1", port=port,
                            server_kwargs=kwargs, decode_data=False)
    controller.start()
    print("ready", flush=True)
    signal.sigwait([signal.SIGTERM, signal.SIGINT])
    controller.stop()


if __name__ == "__main__":
    signal.pthread_sigmask(signal.SIG_BLOCK, [signal.SIGTERM, signal.SIGINT])
    main()
