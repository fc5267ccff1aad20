#!/usr/bin/env python3
"""A small WebHDFS name node (and data node) for the temporary-table tests.

Usage: webhdfs_server.py DIRECTORY

Binds 127.0.0.1 on a free port, prints the port on one line and serves until
stopped. The file system lives in DIRECTORY/state.json, read before and
written after every request, so that the test can seed and inspect it:
{"now": <milliseconds>, "files": {"/dir/name": {"owner": "u",
"accessTime": t, "modificationTime": t}}}. A directory is every prefix of a
file path. CREATE answers 307 with a Location on the data node's path; the
PUT there creates (or empties) the file at "now". Each request is appended
to DIRECTORY/requests as one line: the method and the path with its query.
A DIRECTORY/fail file holds a status that every request then gets.
"""
import http.server
import json
import os
import sys
import urllib.parse

PREFIX = "/webhdfs/v1"


def load(directory):
    with open(os.path.join(directory, "state.json"), "r", encoding="utf-8") as state:
        return json.load(state)


def save(directory, state):
    temporary = os.path.join(directory, "state.tmp")
    with open(temporary, "w", encoding="utf-8") as out:
        json.dump(state, out)
    os.replace(temporary, os.path.join(directory, "state.json"))


def status_of(name, entry, kind):
    return {"accessTime": entry.get("accessTime", 0), "blockSize": 134217728, "group": "supergroup",
            "length": 0, "modificationTime": entry.get("modificationTime", 0), "owner": entry.get("owner", ""),
            "pathSuffix": name, "permission": "777", "replication": 1, "type": kind}


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def _reply(self, status, body=b"", headers=()):
        self.send_response(status)
        for name, value in headers:
            self.send_header(name, value)
        self.send_header("Content-Type", "application/json")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def _serve(self):
        length = int(self.headers.get("Content-Length", "0") or "0")
        if length > 0:
            self.rfile.read(length)
        directory = self.server.directory
        with open(os.path.join(directory, "requests"), "a", encoding="utf-8") as log:
            log.write("%s %s\n" % (self.command, self.path))
        try:
            with open(os.path.join(directory, "fail"), "r", encoding="utf-8") as fail:
                return self._reply(int(fail.read().strip()))
        except FileNotFoundError:
            pass
        url = urllib.parse.urlsplit(self.path)
        query = {key.lower(): value for key, value in urllib.parse.parse_qsl(url.query)}
        state = load(directory)
        files = state["files"]
        if url.path.startswith("/datanode"):
            path = urllib.parse.unquote(url.path[len("/datanode"):])
            files[path] = {"owner": query.get("user.name", ""), "accessTime": state["now"],
                           "modificationTime": state["now"]}
            save(directory, state)
            return self._reply(201)
        path = urllib.parse.unquote(url.path[len(PREFIX):])
        operation = query.get("op", "").upper()
        if operation == "CREATE":
            location = "http://127.0.0.1:%d/datanode%s?%s" % (self.server.server_address[1], url.path[len(PREFIX):],
                                                              url.query)
            return self._reply(307, headers=[("Location", location)])
        if operation == "GETFILESTATUS":
            if path not in files:
                return self._reply(404, b'{"RemoteException":{}}')
            body = {"FileStatus": status_of("", files[path], "FILE")}
            return self._reply(200, json.dumps(body).encode("utf-8"))
        if operation == "LISTSTATUS":
            prefix = path.rstrip("/") + "/"
            children = [status_of(name[len(prefix):], entry, "FILE") for name, entry in sorted(files.items())
                        if name.startswith(prefix) and "/" not in name[len(prefix):]]
            return self._reply(200, json.dumps({"FileStatuses": {"FileStatus": children}}).encode("utf-8"))
        if operation == "DELETE":
            doomed = [name for name in files if name == path or name.startswith(path.rstrip("/") + "/")]
            for name in doomed:
                del files[name]
            save(directory, state)
            return self._reply(200, json.dumps({"boolean": bool(doomed)}).encode("utf-8"))
        return self._reply(400)

    do_GET = _serve
    do_PUT = _serve
    do_POST = _serve
    do_DELETE = _serve

    def log_message(self, *args):
        pass


def main():
    directory = sys.argv[1]
    if not os.path.exists(os.path.join(directory, "state.json")):
        save(directory, {"now": 0, "files": {}})
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    server.daemon_threads = True
    server.directory = directory
    print(server.server_address[1], flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    main()
