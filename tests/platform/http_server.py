#!/usr/bin/python3
"""HTTP server for the update-check tests, on 127.0.0.1 with a free port printed as the first line.

GET /NAME answers with the bytes of ROOT/NAME. When ROOT/NAME.length exists it holds the Content-Length
to announce ("none" sends no length and closes the connection), so a test can make a body longer than its
announcement; when ROOT/NAME.delay exists, the answer waits that many seconds. The last request's User-Agent
is written to ROOT/agent.txt, and every request's path is added to ROOT/requests.txt. Runs until stdin closes.
"""
import os
import sys
import threading
import time
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

root = sys.argv[1]


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.0"

    def log_message(self, *args):
        pass

    def do_GET(self):
        with open(os.path.join(root, "agent.txt"), "w") as f:
            f.write(self.headers.get("User-Agent", ""))
        with open(os.path.join(root, "requests.txt"), "a") as f:
            f.write(self.path + "\n")
        name = os.path.basename(self.path.split("?")[0])
        path = os.path.join(root, name)
        if not name or not os.path.isfile(path):
            self.send_error(404)
            return
        if os.path.isfile(path + ".delay"):
            time.sleep(float(open(path + ".delay").read().strip()))
        body = open(path, "rb").read()
        length = str(len(body))
        if os.path.isfile(path + ".length"):
            length = open(path + ".length").read().strip()
        self.send_response(200)
        self.send_header("Content-Type", "text/plain")
        if length != "none":
            self.send_header("Content-Length", length)
        self.end_headers()
        self.wfile.write(body)


server = ThreadingHTTPServer(("127.0.0.1", 0), Handler)
print(server.server_address[1], flush=True)


def watch_stdin():
    sys.stdin.read()
    os._exit(0)


threading.Thread(target=watch_stdin, daemon=True).start()
server.serve_forever()
