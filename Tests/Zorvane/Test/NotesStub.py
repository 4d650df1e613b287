#!/usr/bin/env python3
"""The notes service's stand-in for the field-note scenarios, on the loopback only.

    NotesStub.py <port> <log file>

Answers 201 to every POST (notes, crash reports, heartbeats), except the first upload of a note
whose text holds "[stub:429]", which gets 429 (the next upload of that note gets 201). Every
request is logged as one line: the path, the answer, the note id and the bytes received.
It stops by itself after an hour so a lost stub never outlives its test run by much.
"""
import http.server
import json
import sys
import threading

PORT = int(sys.argv[1])
LOG = open(sys.argv[2], "a", buffering=1)
SLOWED = set()


class Handler(http.server.BaseHTTPRequestHandler):
    def do_POST(self):
        length = int(self.headers.get("Content-Length") or 0)
        body = self.rfile.read(min(length, 64 * 1024 * 1024))
        code = 201
        note_id = ""
        try:
            note = json.loads(body.decode("utf-8", "replace"))
            note_id = str(note.get("id", "")) if isinstance(note, dict) else ""
            text = str(note.get("text", "")) if isinstance(note, dict) else ""
        except ValueError:
            text = ""
        if self.path.endswith("/notes") and "[stub:429]" in text and note_id not in SLOWED:
            SLOWED.add(note_id)
            code = 429
        LOG.write("%s %d %s %d\n" % (self.path, code, note_id, len(body)))
        reply = b'{"ok":true}'
        self.send_response(code)
        self.send_header("Content-Type", "application/json")
        self.send_header("Content-Length", str(len(reply)))
        self.end_headers()
        self.wfile.write(reply)

    def log_message(self, *args):
        pass


server = http.server.ThreadingHTTPServer(("127.0.0.1", PORT), Handler)
threading.Timer(3600, server.shutdown).start()
print("NotesStub: listening on 127.0.0.1:%d" % PORT, flush=True)
server.serve_forever()
