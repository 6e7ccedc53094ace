#!/usr/bin/python3
"""FTP server for the upload tests: pyftpdlib on 127.0.0.1, a free port printed as the first line.

Runs until stdin closes (the test ends) or it gets SIGTERM.
"""
import argparse
import os
import sys
import threading

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler, ThrottledDTPHandler
from pyftpdlib.servers import FTPServer

parser = argparse.ArgumentParser()
parser.add_argument("--root", required=True)
parser.add_argument("--user", default="photo")
parser.add_argument("--password", default="secret")
parser.add_argument("--readonly", action="append", default=[], help="sub-folder without write permission")
parser.add_argument("--no-mlsd", action="store_true", help="answer MLSD as an unknown command")
parser.add_argument("--throttle", type=int, default=0, help="upload bytes per second")
parser.add_argument("--tls", nargs=2, metavar=("CERT", "KEY"))
parser.add_argument("--drop-after", type=int, default=0,
                    help="drop the data and control connections once an upload has sent this many bytes")
args = parser.parse_args()

authorizer = DummyAuthorizer()
authorizer.add_user(args.user, args.password, args.root, perm="elradfmwMT")
for sub in args.readonly:
    authorizer.override_perm(args.user, os.path.join(args.root, sub), perm="elr", recursive=True)

if args.tls:
    from pyftpdlib.handlers import TLS_DTPHandler, TLS_FTPHandler
    base = TLS_FTPHandler

    class HandshakingDTP(TLS_DTPHandler):
        # pyftpdlib 1.5.7 drops a data connection whose TLS handshake is still running (its DTP is not
        # "readable" yet), which breaks FTPS with current clients; fixed upstream in 1.5.8.
        def readable(self):
            return self._ssl_accepting or super().readable()
else:
    base = FTPHandler


class Handler(base):
    pass


Handler.authorizer = authorizer
Handler.passive_ports = None
Handler.permit_foreign_addresses = False
Handler.auth_failed_timeout = 0.1  # refused logins answer at once, so the tests stay quick
if args.tls:
    Handler.certfile = args.tls[0]
    Handler.keyfile = args.tls[1]
    Handler.tls_control_required = True
    Handler.tls_data_required = True
if args.no_mlsd:
    Handler.proto_cmds = {k: v for k, v in base.proto_cmds.items() if k != "MLSD"}
if args.tls:
    Handler.dtp_handler = HandshakingDTP
if args.throttle:
    class Throttled(ThrottledDTPHandler):
        read_limit = args.throttle
    Handler.dtp_handler = Throttled

if args.drop_after:
    class Dropping(Handler.dtp_handler):
        # The server dies mid-transfer: what arrived stays in the file, and the client gets no answer.
        def handle_read(self):
            super().handle_read()
            if self.receive and self.tot_bytes_received >= args.drop_after:
                control = self.cmd_channel
                self.close()
                control.close()
        handle_read_event = handle_read  # pyftpdlib calls it by this name, bound in its own class
    Handler.dtp_handler = Dropping

import logging
logging.basicConfig(level=logging.CRITICAL)

server = FTPServer(("127.0.0.1", 0), Handler)
print(server.address[1], flush=True)


def watch_stdin():
    sys.stdin.read()
    server.close_all()
    os._exit(0)


threading.Thread(target=watch_stdin, daemon=True).start()
server.serve_forever()
