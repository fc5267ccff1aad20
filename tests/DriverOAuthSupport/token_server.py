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

GET /files/NAME?... serves DIRECTORY/files/NAME as a cloud result file
instead, shaped by the query: expires=MS (epoch milliseconds; later requests
get 403), status=N (that status and a short body), delay=MS (before the
reply), stall=MS (after the first half of the body), extra=N (N more bytes
than the file), short=N (N bytes fewer), redirect=PATH (302 to PATH). Other
query fields (a signature) are ignored. Each such request appends its path to
DIRECTORY/file-requests.
"""
import http.server
import os
import ssl
import sys
import threading
import time
import urllib.parse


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

    def _serve_file(self):
        directory = self.server.directory
        parsed = urllib.parse.urlsplit(self.path)
        query = dict(urllib.parse.parse_qsl(parsed.query))
        with self.server.requests_lock:
            with open(os.path.join(directory, "file-requests"), "a", encoding="utf-8") as requests:
                requests.write(self.path + "\n")
        time.sleep(int(query.get("delay", "0")) / 1000.0)
        if "redirect" in query:
            self.send_response(302)
            self.send_header("Location", query["redirect"])
            self.send_header("Content-Length", "0")
            self.end_headers()
            return
        status = int(query.get("status", "200"))
        if "expires" in query and time.time() * 1000 > int(query["expires"]):
            status = 403
        if status != 200:
            body = b"refused"
            self.send_response(status)
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            self.wfile.write(body)
            return
        name = os.path.basename(parsed.path)
        with open(os.path.join(directory, "files", name), "rb") as served:
            body = served.read()
        body += b"\x5a" * int(query.get("extra", "0"))
        body = body[: max(0, len(body) - int(query.get("short", "0")))]
        self.send_response(200)
        self.send_header("Content-Type", "application/octet-stream")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        half = len(body) // 2
        self.wfile.write(body[:half])
        self.wfile.flush()
        time.sleep(int(query.get("stall", "0")) / 1000.0)
        self.wfile.write(body[half:])

    def do_GET(self):
        if self.path.startswith("/files/"):
            self._serve_file()
        else:
            self._serve()

    do_POST = _serve
    do_PUT = _serve
    do_DELETE = _serve

    def log_message(self, *args):
        pass


def main():
    chain, key, directory = sys.argv[1:4]
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    server.daemon_threads = True
    server.directory = directory
    server.requests_lock = threading.Lock()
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
