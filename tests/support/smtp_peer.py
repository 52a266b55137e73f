"""A loopback SMTP server for tests: stores each mail and its envelope in a folder.

Usage: smtp_peer.py PORT SPOOL_DIR [USER PASSWORD] [--tls starttls|implicit --cert PEM --key PEM]
                    [--refuse-rcpt ADDRESS] [--refuse-data ADDRESS]
With USER and PASSWORD, AUTH LOGIN/PLAIN is offered and required before MAIL.
Each mail becomes NNNN.eml (the data as received) and NNNN.env (one line each:
"auth <user>", "from <address>", "to <address>", "tls yes|no", "helo <name>").
Every EHLO/HELO, AUTH attempt and RCPT is appended to commands.log as it happens
("ehlo <name> tls=<yes|no>", "auth <user> tls=<yes|no>", "rcpt <address>").
"""
import argparse
import os
import signal
import ssl

from aiosmtpd.controller import Controller
from aiosmtpd.smtp import AuthResult, LoginPassword


def yes_no(server, session):
    # STARTTLS sets session.ssl; a connection that began with TLS shows only on its transport.
    implicit = server.transport is not None and server.transport.get_extra_info("ssl_object") is not None
    return "yes" if session.ssl or implicit else "no"


class SpoolHandler:
    def __init__(self, spool, refuse_rcpt, refuse_data):
        self.spool = spool
        self.count = 0
        self.refuse_rcpt = refuse_rcpt
        self.refuse_data = refuse_data

    def log(self, line):
        with open(os.path.join(self.spool, "commands.log"), "a") as f:
            f.write(line + "\n")

    async def handle_EHLO(self, server, session, envelope, hostname, responses):
        self.log("ehlo %s tls=%s" % (hostname, yes_no(server, session)))
        session.host_name = hostname
        return responses

    async def handle_HELO(self, server, session, envelope, hostname):
        self.log("helo %s tls=%s" % (hostname, yes_no(server, session)))
        session.host_name = hostname
        return "250 %s" % server.hostname

    async def handle_RCPT(self, server, session, envelope, address, rcpt_options):
        self.log("rcpt %s" % address)
        if address in self.refuse_rcpt:
            return "550 5.1.1 No such user here"
        envelope.rcpt_tos.append(address)
        return "250 OK"

    async def handle_DATA(self, server, session, envelope):
        if any(rcpt in self.refuse_data for rcpt in envelope.rcpt_tos):
            return "554 5.7.1 Message refused"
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
            f.write("tls %s\n" % yes_no(server, session))
            f.write("helo %s\n" % session.host_name)
        # The .eml appears last, so a reader that sees it sees the envelope too.
        os.rename(base + ".tmp", base + ".eml")
        return "250 OK"


class Authenticator:
    def __init__(self, user, password, handler):
        self.user = user.encode()
        self.password = password.encode()
        self.handler = handler

    def __call__(self, server, session, envelope, mechanism, auth_data):
        if isinstance(auth_data, LoginPassword):
            self.handler.log("auth %s tls=%s" % (auth_data.login.decode(errors="replace"), yes_no(server, session)))
            if auth_data.login == self.user and auth_data.password == self.password:
                return AuthResult(success=True, auth_data=auth_data)
        return AuthResult(success=False, handled=False)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("port", type=int)
    parser.add_argument("spool")
    parser.add_argument("login", nargs="*")
    parser.add_argument("--tls", choices=["starttls", "implicit"])
    parser.add_argument("--cert")
    parser.add_argument("--key")
    parser.add_argument("--refuse-rcpt", action="append", default=[])
    parser.add_argument("--refuse-data", action="append", default=[])
    args = parser.parse_args()

    handler = SpoolHandler(args.spool, args.refuse_rcpt, args.refuse_data)
    kwargs = {}
    if len(args.login) == 2:
        kwargs = dict(authenticator=Authenticator(args.login[0], args.login[1], handler),
                      auth_required=True, auth_require_tls=False)
    controller_kwargs = {}
    if args.tls:
        context = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
        context.load_cert_chain(args.cert, args.key)
        if args.tls == "starttls":
            kwargs["tls_context"] = context
        else:
            controller_kwargs["ssl_context"] = context
    controller = Controller(handler, hostname="127.0.0.1", port=args.port,
                            server_kwargs=kwargs, decode_data=False, **controller_kwargs)
    controller.start()
    print("ready", flush=True)
    signal.sigwait([signal.SIGTERM, signal.SIGINT])
    controller.stop()


if __name__ == "__main__":
    signal.pthread_sigmask(signal.SIG_BLOCK, [signal.SIGTERM, signal.SIGINT])
    main()
