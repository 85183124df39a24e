#!/usr/bin/python3
"""A small https server for the updater's tests.

usage: https_server.py CERT KEY ROOT

Serves the files below ROOT, read at each request, so a test changes an answer by rewriting a
file. Beside a file NAME, these files change how it is answered:
  NAME.status    the HTTP status to answer with (the body is NAME's content, or empty)
  NAME.redirect  answer 302 with this Location instead
  NAME.chunked   send the body in chunked encoding, without a Content-Length
  NAME.endless   send the body again and again in chunked encoding, as a server that never ends
                 its answer: until the client stops reading, or at most 256 MiB or 60 s
Every request's path, query included, is appended to ROOT/requests.log. The chosen port is the
first line on standard output.
"""
import http.server
import os
import ssl
import sys
import time

ENDLESS_BYTES = 256 * 1024 * 1024
ENDLESS_SECONDS = 60


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def do_GET(self):
        root = self.server.root
        with open(os.path.join(root, "requests.log"), "a") as log:
            log.write(self.path + "\n")
        name = os.path.normpath(self.path.split("?", 1)[0]).lstrip("/")
        path = os.path.join(root, name)

        def read(suffix, default=None):
            try:
                with open(path + suffix, "rb") as f:
                    return f.read()
            except OSError:
                return default

        redirect = read(".redirect")
        if redirect is not None:
            self.send_response(302)
            self.send_header("Location", redirect.decode().strip())
            self.send_header("Content-Length", "0")
            self.send_header("Connection", "close")
            self.end_headers()
            return
        body = read("")
        status = read(".status")
        status = int(status) if status is not None else (200 if body is not None else 404)
        body = body or b""
        self.send_response(status)
        self.send_header("Connection", "close")
        if status == 204:
            self.end_headers()
            return
        if read(".endless") is not None:
            self.send_header("Transfer-Encoding", "chunked")
            self.end_headers()
            piece = b"%x\r\n%s\r\n" % (len(body), body)
            sent, deadline = 0, time.monotonic() + ENDLESS_SECONDS
            try:
                while sent < ENDLESS_BYTES and time.monotonic() < deadline:
                    self.wfile.write(piece)
                    sent += len(body)
                self.wfile.write(b"0\r\n\r\n")
            except (OSError, ssl.SSLError):
                pass  # the client stopped reading
            return
        if read(".chunked") is not None:
            self.send_header("Transfer-Encoding", "chunked")
            self.end_headers()
            for start in range(0, len(body), 4096):
                piece = body[start:start + 4096]
                self.wfile.write(b"%x\r\n%s\r\n" % (len(piece), piece))
            self.wfile.write(b"0\r\n\r\n")
        else:
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            self.wfile.write(body)


def main():
    cert, key, root = sys.argv[1:4]
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    server.root = root
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(cert, key)
    server.socket = context.wrap_socket(server.socket, server_side=True)
    print(server.server_address[1], flush=True)
    server.serve_forever()


if __name__ == "__main__":
    main()
