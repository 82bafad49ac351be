"""A proxy in front of the test's CalDAV server that fails on request.

    faultproxy.py UPSTREAM_URL PORT_FILE FAULTS_FILE

Forwards every request to UPSTREAM_URL. Before each one it reads FAULTS_FILE:
a line "METHOD STATUS" (say "PUT 503") answers that method with that status
instead, and "METHOD drop" closes the connection without an answer, as a
server that goes away mid-pass; a third word limits the line to addresses
that hold it ("DELETE 412 /a-tasks/"). An empty or missing file fails nothing.
"""
import http.client
import http.server
import os
import sys
import urllib.parse

upstream = urllib.parse.urlsplit(sys.argv[1])
faults_file = sys.argv[3]


def fault(method, path):
    try:
        with open(faults_file) as f:
            for line in f:
                parts = line.split()
                if len(parts) in (2, 3) and parts[0] == method and (len(parts) == 2 or parts[2] in path):
                    return parts[1]
    except FileNotFoundError:
        pass
    return None


class Proxy(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def __getattr__(self, name):
        if name.startswith("do_"):
            return self.forward
        raise AttributeError(name)

    def forward(self):
        length = int(self.headers.get("Content-Length") or 0)
        body = self.rfile.read(length) if length else None
        failing = fault(self.command, self.path)
        if failing == "drop":
            self.close_connection = True
            self.connection.shutdown(2)
            return
        if failing:
            self.send_response(int(failing))
            self.send_header("Content-Length", "0")
            self.end_headers()
            return
        connection = http.client.HTTPConnection(upstream.hostname, upstream.port, timeout=60)
        headers = {k: v for k, v in self.headers.items() if k.lower() not in ("host", "connection")}
        connection.request(self.command, self.path, body=body, headers=headers)
        answer = connection.getresponse()
        data = answer.read()
        self.send_response(answer.status, answer.reason)
        for k, v in answer.getheaders():
            if k.lower() not in ("transfer-encoding", "connection", "content-length"):
                self.send_header(k, v)
        self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        self.wfile.write(data)
        connection.close()


server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Proxy)
with open(sys.argv[2] + ".tmp", "w") as f:
    f.write(str(server.server_address[1]))
os.rename(sys.argv[2] + ".tmp", sys.argv[2])
server.serve_forever()
