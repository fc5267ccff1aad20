#!/usr/bin/env python3
"""An HTTPS token endpoint for the OAuth tests.

Usage: token_server.py CERT_CHAIN KEY DIRECTORY
       token_server.py - - DIRECTORY      (plain HTTP, for refusal tests)

Binds 127.0.0.1 on a free port, prints the port on one line and serves until
it is stopped. Before each request the test writes DIRECTORY/reply: the
status on the first line, the body after it. After each request the server
writes DIRECTORY/request: the method, the path, each header as "Name: value",
an empty line and the body, then renames it into place so that the test never
reads half a request. An optional DIRECTORY/headers holds further reply
headers, one "Name: value" a line.
"""
import http.server
import os
import ssl
import sys


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def _serve(self):
        length = int(self.headers.get("Content-Length", "0") or "0")
        body = self.rfile.read(length) if length > 0 else b""
        directory = self.server.directory
        record = [self.command, self.path]
        record += ["%s: %s" % (name, value) for name, value in self.headers.items()]
        temporary = os.path.join(directory, "request.tmp")
        with open(temporary, "wb") as request:
            request.write(("\n".join(record) + "\n\n").encode("utf-8") + body)
        os.replace(temporary, os.path.join(directory, "request"))

        status, reply = 500, b""
        try:
            with open(os.path.join(directory, "reply"), "rb") as scripted:
                first, _, reply = scripted.read().partition(b"\n")
                status = int(first.strip() or b"500")
        except FileNotFoundError:
            pass
        self.send_response(status)
        try:
            with open(os.path.join(directory, "headers"), "r", encoding="utf-8") as extra:
                for line in extra.read().splitlines():
                    name, _, value = line.partition(": ")
                    if name:
                        self.send_header(name, value)
        except FileNotFoundError:
            pass
        self.send_header("Content-Type", "application/json")
        self.send_header("Content-Length", str(len(reply)))
        self.end_headers()
        self.wfile.write(reply)

    do_POST = _serve
    do_GET = _serve
    do_PUT = _serve
    do_DELETE = _serve

    def log_message(self, *args):
        pass


def main():
    chain, key, directory = sys.argv[1:4]
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    server.daemon_threads = True
    server.directory = directory
    if chain != "-":
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(chain, key)
        server.socket = context.wrap_socket(server.socket, server_side=True)
    print(server.server_address[1], flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    main()
