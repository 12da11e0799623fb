#!/usr/bin/env python3
"""A stand-in for the maker's usage service, for the sender's tests.

Listens on 127.0.0.1 only, on a free port that it writes to --port-file,
records every request as one JSON line in --log (before answering), and
answers as --mode says: "200", "500", "delay:<ms>" (200 after a pause),
"silent" (reads the request, never answers). It stops by itself after
--lifetime seconds."""

import argparse
import http.server
import json
import os
import socketserver
import threading
import time


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--port-file", required=True)
    parser.add_argument("--log", required=True)
    parser.add_argument("--mode", default="200")
    parser.add_argument("--lifetime", type=float, default=60.0)
    args = parser.parse_args()
    log_lock = threading.Lock()

    class Handler(http.server.BaseHTTPRequestHandler):
        protocol_version = "HTTP/1.1"

        def log_message(self, *unused):
            pass

        def handle_any(self):
            length = int(self.headers.get("Content-Length", "0") or "0")
            body = self.rfile.read(length) if length > 0 else b""
            entry = {
                "method": self.command,
                "target": self.path,
                "headers": {name.lower(): value for name, value in self.headers.items()},
                "body": body.decode("utf-8", "replace"),
            }
            with log_lock:
                with open(args.log, "a", encoding="utf-8") as out:
                    out.write(json.dumps(entry) + "\n")

            if args.mode == "silent":
                time.sleep(args.lifetime)
                return
            if args.mode.startswith("delay:"):
                time.sleep(int(args.mode.split(":", 1)[1]) / 1000.0)
            status = 500 if args.mode == "500" else 200
            reply = b'{"ok": true}' if status == 200 else b'{"ok": false}'
            self.send_response(status)
            self.send_header("Content-Type", "application/json")
            self.send_header("Content-Length", str(len(reply)))
            self.send_header("Connection", "close")
            self.end_headers()
            self.wfile.write(reply)

        do_POST = handle_any
        do_GET = handle_any
        do_PUT = handle_any

    class Server(socketserver.ThreadingMixIn, http.server.HTTPServer):
        daemon_threads = True

    server = Server(("127.0.0.1", 0), Handler)
    temporary = args.port_file + ".tmp"
    with open(temporary, "w", encoding="utf-8") as out:
        out.write(str(server.server_address[1]))
    os.replace(temporary, args.port_file)

    threading.Thread(target=server.serve_forever, daemon=True).start()
    time.sleep(args.lifetime)
    os._exit(0)


if __name__ == "__main__":
    main()
