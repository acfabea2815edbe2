"""A loopback FTP server for the upload tests: one user with full rights on a folder.

Usage: ftp_server.py ROOT USER PASSWORD [BYTES_PER_SECOND]
Prints the port it listens on, then serves until it is terminated.
"""
import os
import sys

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler, ThrottledDTPHandler
from pyftpdlib.servers import FTPServer

root, user, password = sys.argv[1:4]
# Files arrive as 0666, so the modes the upload sets can be seen.
os.umask(0)
authorizer = DummyAuthorizer()
authorizer.add_user(user, password, root, perm="elradfmwMT")
handler = FTPHandler
handler.authorizer = authorizer
handler.passive_ports = None
if len(sys.argv) > 4:
    dtp = ThrottledDTPHandler
    dtp.write_limit = int(sys.argv[4])
    dtp.read_limit = int(sys.argv[4])
    handler.dtp_handler = dtp
server = FTPServer(("127.0.0.1", 0), handler)
print(server.address[1], flush=True)
server.serve_forever()
