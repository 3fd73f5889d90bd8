# A tiny HTTPS server for the update service's loopback test, on a free 127.0.0.1 port.
# Serves the files of a folder ("/badlength/F" announces the length "abc", "/nolength/F" none);
# "/status/N" answers status N with an empty body; "/stall" sends its headers and then nothing. Every request's path, Accept and User-Agent go to requests.log.
# Prints the port, then serves until its standard input closes.
import http.server
import os
import ssl
import sys
import threading
import time

cert, key, root = sys.argv[1:4]


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def do_GET(self):
        with open(os.path.join(root, "requests.log"), "a") as log:
            log.write("%s\t%s\t%s\n" % (self.path, self.headers.get("Accept"), self.headers.get("User-Agent")))
        if self.path.startswith("/status/"):
            self.send_response(int(self.path[8:]))
            if not self.path.endswith("/204"):
                self.send_header("Content-Length", "0")
            self.end_headers()
            return
        if self.path == "/stall":
            self.send_response(200)
            self.send_header("Content-Length", "1000")
            self.end_headers()
            self.wfile.flush()
            time.sleep(30)
            return
        length = None
        relative = self.path.lstrip("/")
        for prefix, announced in (("badlength/", "abc"), ("nolength/", "")):
            if relative.startswith(prefix):
                relative, length = relative[len(prefix):], announced
        path = os.path.normpath(os.path.join(root, relative))
        if not path.startswith(root) or not os.path.isfile(path):
            self.send_response(404)
            self.send_header("Content-Length", "0")
            self.end_headers()
            return
        with open(path, "rb") as f:
            body = f.read()
        self.send_response(200)
        if length is None:
            self.send_header("Content-Length", str(len(body)))
        elif length:
            self.send_header("Content-Length", length)
        if length is not None:
            self.close_connection = True
        self.end_headers()
        self.wfile.write(body)


server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
server.daemon_threads = True
context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
context.load_cert_chain(cert, key)
server.socket = context.wrap_socket(server.socket, server_side=True)
print(server.server_address[1], flush=True)
threading.Thread(target=server.serve_forever, daemon=True).start()
sys.stdin.read()
os._exit(0)
