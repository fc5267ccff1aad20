#!/usr/bin/env python3
"""A small WebHDFS name node (and data node) for the temporary-table tests.

Usage: webhdfs_server.py DIRECTORY

Binds 127.0.0.1 on a free port, prints the port on one line and serves until
stopped. The file system lives in DIRECTORY/state.json, read before and
written after every request, so that the test can seed and inspect it:
{"now": <milliseconds>, "files": {"/dir/name": {"owner": "u",
"accessTime": t, "modificationTime": t}}}. A directory is every prefix of a
file path. CREATE and APPEND answer 307 with a Location on the data node's
path; the PUT there creates (or empties) the file at "now", a POST there
appends its body. File contents live under DIRECTORY/data (the HDFS path
below it), where the test server's LOAD DATA reads them. Each request is
appended to DIRECTORY/requests as one line: the method and the path with
its query; each APPEND body to DIRECTORY/bodies, one line of its length and
then the bytes. A DIRECTORY/fail file holds a status that every request
then gets, or, as "status count", that the next count requests get. Knobs
of the redirect: DIRECTORY/location-name holds the header's name as sent
(default "Location"), DIRECTORY/location-scheme the scheme of its URL
(default "http").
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


def knob(directory, name, default):
    try:
        with open(os.path.join(directory, name), "r", encoding="utf-8") as value:
            return value.read().strip()
    except FileNotFoundError:
        return default


def failure(directory):
    """The status a failing request gets, or None; counts down "status count"."""
    path = os.path.join(directory, "fail")
    text = knob(directory, "fail", None)
    if text is None:
        return None
    words = text.split()
    if len(words) == 2:
        left = int(words[1]) - 1
        if left <= 0:
            os.remove(path)
        else:
            with open(path, "w", encoding="utf-8") as out:
                out.write("%s %d" % (words[0], left))
    return int(words[0])


def content_path(directory, path):
    return os.path.join(directory, "data") + path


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
        body = self.rfile.read(length) if length > 0 else b""
        directory = self.server.directory
        with open(os.path.join(directory, "requests"), "a", encoding="utf-8") as log:
            log.write("%s %s\n" % (self.command, self.path))
        status = failure(directory)
        if status is not None:
            return self._reply(status)
        url = urllib.parse.urlsplit(self.path)
        query = {key.lower(): value for key, value in urllib.parse.parse_qsl(url.query)}
        state = load(directory)
        files = state["files"]
        if url.path.startswith("/datanode"):
            path = urllib.parse.unquote(url.path[len("/datanode"):])
            contents = content_path(directory, path)
            os.makedirs(os.path.dirname(contents), exist_ok=True)
            if query.get("op", "").upper() == "APPEND":
                with open(os.path.join(directory, "bodies"), "ab") as bodies:
                    bodies.write(b"%d\n" % len(body) + body)
                with open(contents, "ab") as out:
                    out.write(body)
                return self._reply(200)
            with open(contents, "wb"):
                pass
            files[path] = {"owner": query.get("user.name", ""), "accessTime": state["now"],
                           "modificationTime": state["now"]}
            save(directory, state)
            return self._reply(201)
        path = urllib.parse.unquote(url.path[len(PREFIX):])
        operation = query.get("op", "").upper()
        if operation in ("CREATE", "APPEND"):
            if operation == "APPEND" and path not in files:
                return self._reply(404, b'{"RemoteException":{}}')
            location = "%s://127.0.0.1:%d/datanode%s?%s" % (knob(directory, "location-scheme", "http"),
                                                             self.server.server_address[1], url.path[len(PREFIX):],
                                                             url.query)
            return self._reply(307, headers=[(knob(directory, "location-name", "Location"), location)])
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
                try:
                    os.remove(content_path(directory, name))
                except FileNotFoundError:
                    pass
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
