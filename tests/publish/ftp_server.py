"""A loopback FTP server for the upload tests: one user with full rights on a folder.

Usage: ftp_server.py ROOT USER PASSWORD BYTES_PER_SECOND CONNECTION_LOG [tls]
BYTES_PER_SECOND 0 means no limit; every control connection adds a line to CONNECTION_LOG. With "tls" the
server offers TLS (not required) with a self-signed certificate made at start.
Prints the port it listens on, then serves until it is terminated.
"""
import os
import sys

root, user, password, rate, connection_log = sys.argv[1:6]
tls = len(sys.argv) > 6 and sys.argv[6] == "tls"

# Without its modules the server cannot start; the test shows why, and where to get them.
try:
    from pyftpdlib.authorizers import DummyAuthorizer
    from pyftpdlib.handlers import FTPHandler, ThrottledDTPHandler
    from pyftpdlib.servers import FTPServer

    if tls:
        # pyftpdlib offers its TLS handler only when pyOpenSSL is there.
        from OpenSSL import crypto
        from pyftpdlib.handlers import TLS_FTPHandler
except ImportError as e:
    print("ftp_server.py: cannot start: %s. The test FTP server needs Debian's python3-pyftpdlib and, for TLS, "
          "python3-openssl (scripts/install-deps.sh --tests installs both)." % e, file=sys.stderr, flush=True)
    sys.exit(3)
# Files arrive as 0666, so the modes the upload sets can be seen.
os.umask(0)
authorizer = DummyAuthorizer()
authorizer.add_user(user, password, root, perm="elradfmwMT")


class Handler(TLS_FTPHandler if tls else FTPHandler):
    def on_connect(self):
        with open(connection_log, "a") as log:
            log.write("connect\n")


Handler.authorizer = authorizer
if tls:
    key = crypto.PKey()
    key.generate_key(crypto.TYPE_RSA, 2048)
    cert = crypto.X509()
    cert.get_subject().CN = "127.0.0.1"
    cert.set_serial_number(1)
    cert.gmtime_adj_notBefore(-60)
    cert.gmtime_adj_notAfter(3600)
    cert.set_issuer(cert.get_subject())
    cert.set_pubkey(key)
    cert.sign(key, "sha256")
    pem = os.path.join(os.path.dirname(connection_log), "self-signed.pem")
    with open(pem, "wb") as out:
        out.write(crypto.dump_privatekey(crypto.FILETYPE_PEM, key) + crypto.dump_certificate(crypto.FILETYPE_PEM, cert))
    Handler.certfile = pem
    Handler.tls_control_required = False
    Handler.tls_data_required = False
if int(rate) > 0:
    ThrottledDTPHandler.write_limit = int(rate)
    ThrottledDTPHandler.read_limit = int(rate)
    Handler.dtp_handler = ThrottledDTPHandler
server = FTPServer(("127.0.0.1", 0), Handler)
print(server.address[1], flush=True)
server.serve_forever()
