"""A loopback FTP server for the upload tests: one user with full rights on a folder.

Usage: ftp_server.py ROOT USER PASSWORD BYTES_PER_SECOND CONNECTION_LOG
BYTES_PER_SECOND 0 means no limit; every control connection adds a line to CONNECTION_LOG.
Prints the port it listens on, then serves until it is terminated.
"""
import os
import sys

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler, ThrottledDTPHandler
from pyftpdlib.servers import FTPServer

root, user, password, rate, connection_log = sys.argv[1:6]
# Files arrive as 0666, so the modes the upload sets can be seen.
os.umask(0)
authorizer = DummyAuthorizer()
authorizer.add_user(user, password, root, perm="elradfmwMT")


class Handler(FTPHandler):
    def on_connect(self):
        with open(connection_log, "a") as log:
            log.write("connect\n")


Handler.authorizer = authorizer
if int(rate) > 0:
    ThrottledDTPHandler.write_limit = int(rate)
    ThrottledDTPHandler.read_limit = int(rate)
    Handler.dtp_handler = ThrottledDTPHandler
server = FTPServer(("127.0.0.1", 0), Handler)
print(server.address[1], flush=True)
server.serve_forever()
