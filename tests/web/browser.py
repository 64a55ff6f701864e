"""Headless Chromium on a page served from 127.0.0.1, driven over the DevTools protocol."""

import base64
import functools
import http.server
import json
import os
import re
import shutil
import signal
import socket
import subprocess
import tempfile
import threading
import time
import urllib.request

import websocket

CHROMIUM_FLAGS = [
    "--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
    "--disable-background-networking", "--disable-component-update", "--disable-sync",
    "--remote-debugging-port=0", "--remote-allow-origins=*", "--window-size=1024,768",
]


READY = "window.sunmirrors !== undefined && window.sunmirrors.ready === true"


class Failure(Exception):
    """The browser or the page did not do what the harness needed."""


class Site:
    """Serves a folder on 127.0.0.1 at a port the system picks."""

    def __init__(self, folder):
        handler = functools.partial(_QuietHandler, directory=folder)
        self.server = _Server(("127.0.0.1", 0), handler)
        self.thread = threading.Thread(target=self.server.serve_forever, daemon=True)
        self.thread.start()
        self.url = "http://127.0.0.1:%d/" % self.server.server_address[1]
        self.serving = True

    @property
    def asked(self):
        """The paths the browser asked for, in order."""
        return self.server.asked

    def close(self):
        """Stops serving: from then on the port refuses connections, and the connections the
        browser opened ahead of its requests are closed, unanswered."""
        if self.serving:
            self.serving = False
            self.server.shutdown()
            self.server.server_close()
            with self.server.lock:
                for connection in self.server.connections:
                    try:
                        connection.shutdown(socket.SHUT_RDWR)
                    except OSError:
                        pass  # the browser closed it first


class _Server(http.server.ThreadingHTTPServer):
    def __init__(self, *args):
        self.asked = []
        self.connections = set()
        self.lock = threading.Lock()
        super().__init__(*args)

    def get_request(self):
        connection, address = super().get_request()
        with self.lock:
            self.connections.add(connection)
        return connection, address

    def shutdown_request(self, request):
        with self.lock:
            self.connections.discard(request)
        super().shutdown_request(request)


class _QuietHandler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map,
                      ".wasm": "application/wasm", ".js": "text/javascript"}

    def log_message(self, *args):
        pass

    def log_request(self, code="-", size="-"):
        self.server.asked.append(self.path)


class Browser:
    """One headless Chromium with a profile of its own, gone when closed."""

    def __init__(self):
        self.profile = tempfile.mkdtemp(prefix="sunmirrors-chromium-")
        flags = CHROMIUM_FLAGS + ["--user-data-dir=" + self.profile]
        if os.geteuid() == 0:
            flags.append("--no-sandbox")  # Chromium refuses to run its sandbox as root
        self.process = subprocess.Popen(
            ["chromium"] + flags + ["about:blank"], stdin=subprocess.DEVNULL,
            stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True,
            start_new_session=True)  # a process group of its own: its helpers end with it
        self.port = self._devtools_port()

    def _devtools_port(self):
        lines = []
        for line in self.process.stderr:
            lines.append(line)
            found = re.search(r"DevTools listening on ws://[^:]+:(\d+)/", line)
            if found:
                # The rest of its output is not needed, but the pipe must not fill up.
                threading.Thread(target=self.process.stderr.read, daemon=True).start()
                return int(found.group(1))
        raise Failure("chromium ended before it listened for DevTools:\n" + "".join(lines[-20:]))

    def page(self):
        with urllib.request.urlopen("http://127.0.0.1:%d/json/list" % self.port) as answer:
            targets = json.load(answer)
        for target in targets:
            if target["type"] == "page":
                return Page(target["webSocketDebuggerUrl"])
        raise Failure("chromium has no page")

    def close(self):
        self.process.terminate()
        try:
            self.process.wait(10)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
        # The browser's helpers (the network service among them) write to the profile as they go.
        group = self.process.pid
        deadline = time.monotonic() + 10
        while _group_alive(group):
            if time.monotonic() > deadline:
                os.killpg(group, signal.SIGKILL)
                break
            time.sleep(0.02)
        shutil.rmtree(self.profile, ignore_errors=True)


def _group_alive(group):
    try:
        os.killpg(group, 0)
    except ProcessLookupError:
        return False
    return True


class Page:
    """A DevTools session with one tab."""

    def __init__(self, url):
        self.socket = websocket.create_connection(url, timeout=120, suppress_origin=True)
        self.next_id = 0
        self.events = []

    def send(self, method, **params):
        self.next_id += 1
        self.socket.send(json.dumps({"id": self.next_id, "method": method, "params": params}))
        return self.next_id

    def answer(self, asked):
        while True:
            message = json.loads(self.socket.recv())
            if message.get("id") == asked:
                if "error" in message:
                    raise Failure("call %d: %s" % (asked, message["error"]))
                return message.get("result", {})
            if "method" in message:
                self.events.append(message)

    def call(self, method, **params):
        return self.answer(self.send(method, **params))

    def evaluate(self, expression):
        result = self.call("Runtime.evaluate", expression=expression, returnByValue=True,
                           awaitPromise=True)
        if "exceptionDetails" in result:
            raise Failure("the page threw: %s" % result["exceptionDetails"])
        return result["result"].get("value")

    def wait_for(self, expression, seconds=30):
        """Waits until the expression is true in the page; polls, as the page has no event for it."""
        deadline = time.monotonic() + seconds
        while not self.evaluate(expression):
            if time.monotonic() > deadline:
                raise Failure("the page never came to: " + expression)
            time.sleep(0.01)

    def open(self, url, width=1024, height=768, scale=1):
        self.call("Page.enable")
        self.call("Emulation.setDeviceMetricsOverride", width=width, height=height,
                  deviceScaleFactor=scale, mobile=False)
        self.navigate(url)

    def navigate(self, url):
        """Loads the address, and waits until the demo is ready in it."""
        # Page.navigate answers once the new document has replaced the old one.
        answer = self.call("Page.navigate", url=url)
        if "errorText" in answer:
            raise Failure("%s did not load: %s" % (url, answer["errorText"]))
        self.wait_for(READY)

    def reload(self):
        """Reloads the tab as its reload button does, and waits until the demo is ready again."""
        # Page.reload answers before the old document goes: the new one has been parsed, its
        # script run, when its DOMContentLoaded comes.
        self.events.clear()
        self.call("Page.reload")
        self.wait_event("Page.domContentEventFired")
        self.wait_for(READY)

    def wait_event(self, method, test=lambda event: True):
        """Waits for an event of the method that passes the test, unless one has come already."""
        while not any(event["method"] == method and test(event) for event in self.events):
            try:
                message = json.loads(self.socket.recv())
            except websocket.WebSocketTimeoutException:
                raise Failure("no %s came" % method) from None
            if "method" in message:
                self.events.append(message)

    def move(self, x, y):
        self.call("Input.dispatchMouseEvent", type="mouseMoved", x=x, y=y)

    def moves(self, points, in_flight=100):
        """Many moves as fast as the browser takes them: up to in_flight sent ahead of answers."""
        waiting = []
        for x, y in points:
            waiting.append(self.send("Input.dispatchMouseEvent", type="mouseMoved", x=x, y=y))
            if len(waiting) >= in_flight:
                self.answer(waiting.pop(0))
        for asked in waiting:
            self.answer(asked)

    def press(self, x, y):
        self.call("Input.dispatchMouseEvent", type="mousePressed", x=x, y=y, button="left",
                  buttons=1, clickCount=1)
        self.call("Input.dispatchMouseEvent", type="mouseReleased", x=x, y=y, button="left",
                  buttons=0, clickCount=1)

    def touch(self, points):
        """One finger down at the first point, moved through the rest, then lifted."""
        first, rest = points[0], points[1:]
        self.call("Input.dispatchTouchEvent", type="touchStart",
                  touchPoints=[{"x": first[0], "y": first[1]}])
        for x, y in rest:
            self.call("Input.dispatchTouchEvent", type="touchMove", touchPoints=[{"x": x, "y": y}])
        self.call("Input.dispatchTouchEvent", type="touchEnd", touchPoints=[])

    def key(self, key, code, key_code, text=None):
        extra = {"text": text} if text else {}
        self.call("Input.dispatchKeyEvent", type="keyDown", key=key, code=code,
                  windowsVirtualKeyCode=key_code, nativeVirtualKeyCode=key_code, **extra)
        self.call("Input.dispatchKeyEvent", type="keyUp", key=key, code=code,
                  windowsVirtualKeyCode=key_code, nativeVirtualKeyCode=key_code)

    def escape(self):
        self.key("Escape", "Escape", 27)

    def frames(self):
        return self.evaluate("window.sunmirrors.frames()")

    def canvas(self):
        """The canvas's backing store: (width, height, RGBA bytes)."""
        value = self.evaluate("""(() => {
            const canvas = document.getElementById('screen');
            const data = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
            let text = '';
            for (let at = 0; at < data.length; at += 0x8000) {
              text += String.fromCharCode.apply(null, data.subarray(at, at + 0x8000));
            }
            return {width: canvas.width, height: canvas.height, rgba: btoa(text)};
        })()""")
        return value["width"], value["height"], base64.b64decode(value["rgba"])

    def close(self):
        self.socket.close()
