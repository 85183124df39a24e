# A scripted mail server for the transport tests, run by aiosmtpd's own command line:
#
#   /usr/bin/python3 -m aiosmtpd -n -l 127.0.0.1:PORT [--tlscert C --tlskey K | --smtpscert C --smtpskey K]
#       -c smtp_peer.Peer MECHANISMS RECORD_DIR
#
# MECHANISMS is the AUTH line it offers once the connection is encrypted, for example "CRAM-MD5
# LOGIN NTLM PLAIN" (only PLAIN and LOGIN can succeed); prefixed "unencrypted:" it offers them on
# a plain connection too. The user name picks the
# server's answers, so one server plays every case:
#   werkstatt         accepts the message (every user logs in with the password "geheim ✓ 1" only)
#   auth_word         refuses the login with a 5xx that names authentication in mixed case
#   auth_transient    refuses the login with a 4xx that names authentication
#   rcpt_refused      refuses the first recipient with 550
#   rcpt_rule_535     refuses the first recipient with a 5xx whose text holds "535"
#   rcpt_two_lines    refuses the first recipient with a reply of two lines
#   data_refused      refuses the message after its data with 554
#   data_transient    refuses the message after its data with 451
#   data_stall        never answers the message's data
#   slow              waits 3 s before it answers MAIL and again before it answers the data
# Every accepted message is written to RECORD_DIR/NNN.eml, with NNN.json holding its envelope and
# the login and mechanism used; every session appends a line to RECORD_DIR/sessions at EHLO, every
# login attempt one to RECORD_DIR/logins.
import asyncio
import base64
import json
import logging
import os

from aiosmtpd.smtp import AuthResult

PASSWORD = "geheim ✓ 1"


class Peer:
    def __init__(self, mechanisms, record_dir):
        # The tests break handshakes on purpose; aiosmtpd would log each as an error.
        logging.getLogger("mail.log").setLevel(logging.CRITICAL)
        self.unencrypted = mechanisms.startswith("unencrypted:")
        self.mechanisms = mechanisms.removeprefix("unencrypted:")
        self.record_dir = record_dir
        self.count = 0

    @classmethod
    def from_cli(cls, parser, *args):
        if len(args) != 2:
            parser.error("smtp_peer.Peer takes MECHANISMS RECORD_DIR")
        return cls(args[0], args[1])

    @staticmethod
    def encrypted(server):
        return server._tls_protocol is not None or server.transport.get_extra_info("sslcontext") is not None

    async def handle_EHLO(self, server, session, envelope, hostname, responses):
        self.note("sessions")
        session.host_name = hostname
        responses = [r for r in responses if not r.startswith("250-AUTH")]
        if self.unencrypted or self.encrypted(server):
            # aiosmtpd asks for its own STARTTLS before AUTH; implicit TLS is as good.
            server._auth_require_tls = False
            responses.insert(-1, "250-AUTH " + self.mechanisms)
        return responses

    def note(self, name):
        with open(os.path.join(self.record_dir, name), "a") as f:
            f.write("+\n")

    async def login(self, server, session, mechanism, user, password):
        self.note("logins")
        session.mechanism = mechanism
        session.user = user
        session.password = password
        if user == "auth_word":
            return AuthResult(success=False, handled=False, message="554 5.7.1 Access denied: AuthenticAtion policy")
        if user == "auth_transient":
            return AuthResult(success=False, handled=False, message="454 4.7.0 Temporary authentication failure")
        if password == PASSWORD:
            return AuthResult(success=True)
        return AuthResult(success=False, handled=False, message="535 5.7.8 Authentication credentials invalid")

    async def auth_PLAIN(self, server, args):
        if len(args) == 1:
            blob = await server.challenge_auth("")
        else:
            blob = base64.b64decode(args[1])
        _, user, password = blob.split(b"\0")
        return await self.login(server, server.session, "PLAIN", user.decode(), password.decode())

    async def auth_LOGIN(self, server, args):
        user = await server.challenge_auth("Username:")
        password = await server.challenge_auth("Password:")
        return await self.login(server, server.session, "LOGIN", user.decode(), password.decode())

    async def auth_NTLM(self, server, args):
        return AuthResult(success=False, handled=False, message="535 5.7.8 NTLM is never right here")

    async def auth_CRAM__MD5(self, server, args):
        return AuthResult(success=False, handled=False, message="535 5.7.8 CRAM-MD5 is never right here")

    async def pause(self, session):
        if getattr(session, "user", None) == "slow":
            await asyncio.sleep(3)

    async def handle_MAIL(self, server, session, envelope, address, mail_options):
        await self.pause(session)
        if not session.authenticated:
            return "530 5.7.0 Authentication required"
        envelope.mail_from = address
        envelope.mail_options.extend(mail_options)
        return "250 OK"

    async def handle_RCPT(self, server, session, envelope, address, rcpt_options):
        if session.user == "rcpt_refused":
            return "550 5.1.1 Mailbox unavailable"
        if session.user == "rcpt_rule_535":
            return "553 5.7.1 Relaying denied by rule 535"
        if session.user == "rcpt_two_lines":
            return "552-5.2.2 Mailbox full\r\n552 5.2.2 Try another address"
        envelope.rcpt_tos.append(address)
        return "250 OK"

    async def handle_DATA(self, server, session, envelope):
        await self.pause(session)
        if session.user == "data_refused":
            return "554 5.6.0 Message content rejected"
        if session.user == "data_transient":
            return "451 4.3.0 Mailbox busy, try again later"
        if session.user == "data_stall":
            await asyncio.sleep(30)
        self.count += 1
        record = {
            "mail_from": envelope.mail_from,
            "rcpt_tos": envelope.rcpt_tos,
            "mechanism": session.mechanism,
            "user": session.user,
            "password": session.password,
        }
        path = os.path.join(self.record_dir, "%03d" % self.count)
        with open(path + ".eml", "wb") as f:
            f.write(envelope.original_content)
        with open(path + ".partial", "w") as f:
            json.dump(record, f)
        os.rename(path + ".partial", path + ".json")
        return "250 2.0.0 Message accepted"
