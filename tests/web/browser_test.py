"""The browser build in headless Chromium, held against the desktop canvas replaying the same events.

    browser_test.py CASE --site build-web/site --replay build/tests/web/web_replay \
                         --source . --cmake cmake

Exits 0 when the case holds, 1 when it does not, and 77 (skipped) only when SUNMIRRORS_SKIP_WEB=1
is set and the site has not been built.
"""

import argparse
import glob
import json
import math
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

import browser

WIDTH, HEIGHT = 1024, 768
STRIP_HEIGHT = 13  # the printed line's strip, in CSS pixels
PALETTE = {(0, 0, 0), (0, 127, 0), (255, 0, 0), (255, 255, 0), (255, 0, 127)}  # field/palette.h
SKIP_VARIABLE = "SUNMIRRORS_SKIP_WEB"


class Mismatch(Exception):
    """The page is not what the case expects."""


def circle(count, radius, centre=(512, 384)):
    return [(round(centre[0] + radius * math.cos(2 * math.pi * i / count)),
             round(centre[1] + radius * math.sin(2 * math.pi * i / count))) for i in range(count)]


class Case:
    """One browser, one page and the replay tool, for one case."""

    def __init__(self, arguments):
        self.arguments = arguments
        self.site = browser.Site(arguments.site)
        self.browser = browser.Browser()
        self.page = self.browser.page()
        self.events = []  # what the page was sent, as the replay tool reads it
        self.folder = None  # for copies of the site, gone with the case

    def close(self):
        self.page.close()
        self.browser.close()
        self.site.close()
        if self.folder:
            shutil.rmtree(self.folder, ignore_errors=True)

    def scratch(self, name):
        if self.folder is None:
            self.folder = tempfile.mkdtemp(prefix="sunmirrors-site-")
        return os.path.join(self.folder, name)

    def serve(self, folder):
        """Serves another folder than the built site, before the page is opened."""
        self.site.close()
        self.site = browser.Site(folder)

    def open(self, scale=1, width=WIDTH, height=HEIGHT):
        self.scale, self.width, self.height = scale, width, height
        self.opened_size, self.opened_ratio = (width, height), scale
        self.page.open(self.site.url, width=width, height=height, scale=scale)

    def reload(self):
        """The page loaded again, at the same size: a new demo, with no events yet."""
        asked = len(self.site.asked)
        self.page.reload()
        if not self.site.serving and len(self.site.asked) != asked:
            raise Mismatch("the stopped server answered %s" % self.site.asked[asked:])
        self.opened_size, self.opened_ratio = (self.width, self.height), self.scale
        self.events = []

    def move(self, x, y):
        self.page.move(x, y)
        self.events.append("move %d %d" % (x, y))

    def moves(self, points):
        self.page.moves(points)
        self.events.extend("move %d %d" % point for point in points)

    def press(self, x, y):
        self.page.press(x, y)
        self.events.append("press %d %d" % (x, y))

    def touch(self, points):
        self.page.touch(points)
        self.events.extend("move %d %d" % point for point in points)

    def escape(self):
        self.page.escape()
        self.events.append("key 27")

    def resize(self, width, height, scale=None):
        """A new viewport: another size, another devicePixelRatio, or both."""
        scale = self.scale if scale is None else scale
        self.page.call("Emulation.setDeviceMetricsOverride", width=width, height=height,
                       deviceScaleFactor=scale, mobile=False)
        # The browser fires resize at its next rendering step: wait until the page has handled it.
        self.page.wait_for("window.sunmirrors.viewport().join() === '%d,%d,%s'"
                           % (width, height, scale))
        self.width, self.height, self.scale = width, height, scale
        self.events.append("viewport %d %d %s" % (width, height, scale))

    def replay(self, ratio=None):
        """The desktop canvas's picture for the events so far: (width, height, RGBA bytes); at
        another ratio than the page's when given one."""
        start = self.opened_ratio if ratio is None else ratio
        ratio = self.scale if ratio is None else ratio
        done = subprocess.run(
            [self.arguments.replay, str(self.opened_size[0]), str(self.opened_size[1]), str(start)],
            input="".join(line + "\n" for line in self.events).encode(), capture_output=True, check=False)
        if done.returncode != 0:
            raise Mismatch("web_replay failed: " + done.stderr.decode())
        width = round(self.width * ratio)
        height = round(self.height * ratio)
        if len(done.stdout) != width * height * 4:
            raise Mismatch("web_replay wrote %d bytes for %dx%d" % (len(done.stdout), width, height))
        return width, height, done.stdout


def differences(picture, expected, rows):
    """Pixels that differ within the rows (a range), as (x, y) pairs."""
    width, _, pixels = picture
    _, _, wanted = expected
    found = []
    for y in rows:
        start = y * width * 4
        line, want = pixels[start:start + width * 4], wanted[start:start + width * 4]
        if line != want:
            found.extend((x, y) for x in range(width)
                         if line[x * 4:x * 4 + 3] != want[x * 4:x * 4 + 3])
    return found


def ink(picture, rows):
    """The text strip's lit pixels: their bounding box and summed brightness."""
    width, _, pixels = picture
    box, total = None, 0
    for y in rows:
        for x in range(width):
            at = (y * width + x) * 4
            level = pixels[at] + pixels[at + 1] + pixels[at + 2]
            if level:
                total += level
                box = (x, y, x, y) if box is None else (
                    min(box[0], x), min(box[1], y), max(box[2], x), max(box[3], y))
    return box, total


def hold_against_replay(case, picture, expected):
    """Pixel for pixel, the text strip too: the page's SDL_ttf places glyphs through HarfBuzz, as
    the desktop's does."""
    if picture[:2] != expected[:2]:
        raise Mismatch("the canvas is %dx%d, the desktop's %dx%d" % (picture[:2] + expected[:2]))
    strip = round(STRIP_HEIGHT * case.scale)
    below = differences(picture, expected, range(strip, picture[1]))
    if below:
        raise Mismatch("%d pixels differ from the desktop below the text strip, first at %s"
                       % (len(below), below[:5]))
    text = differences(picture, expected, range(strip))
    if text:
        raise Mismatch("%d pixels of the text strip differ from the desktop, first at %s"
                       % (len(text), text[:5]))
    print("the text strip matches the desktop pixel for pixel")


def expect_black(picture):
    width, height, pixels = picture
    if pixels.count(0) != width * height * 3 or pixels[3::4].count(255) != width * height:
        lit = next(i // 4 for i in range(0, len(pixels), 4) if pixels[i:i + 3] != b"\0\0\0")
        raise Mismatch("the canvas is not black: first lit pixel at %s" % ((lit % width, lit // width),))


def site_version(folder):
    """The build's version, as the site's page names it in its script's address."""
    with open(os.path.join(folder, "index.html"), encoding="utf-8") as page:
        found = re.search(r'<script src="sunmirrors\.js\?v=([0-9a-f]+)">', page.read())
    if not found:
        raise Mismatch("%s/index.html names no version in its script's address" % folder)
    return found.group(1)


def stamp(case, folder):
    """Stamps a site's page, manifest and service worker as the build does; gives its version."""
    done = subprocess.run(
        [case.arguments.cmake, "-DSOURCE=" + case.arguments.source, "-DSITE=" + folder, "-P",
         os.path.join(case.arguments.source, "window", "web", "site.cmake")],
        capture_output=True, text=True, check=False)
    if done.returncode != 0:
        raise Mismatch("site.cmake failed: " + done.stderr)
    return site_version(folder)


def expect_cached(case, folder, version):
    """The page's origin holds one cache, this build's, with every file the site serves in it at
    the address the page asks for it: the page's own, the rest with the version."""
    wanted = []
    for root, _, names in os.walk(folder):
        for name in names:
            path = os.path.relpath(os.path.join(root, name), folder)
            if path == "index.html":
                wanted.append(case.site.url)
            elif path != "service_worker.js":  # the browser keeps the worker itself
                wanted.append(case.site.url + path + "?v=" + version)
    held = case.page.evaluate("""(async () => {
        const held = {};
        for (const name of await caches.keys()) {
          const requests = await (await caches.open(name)).keys();
          held[name] = requests.map((request) => request.url).sort();
        }
        return held;
    })()""")
    names = list(held)
    if len(names) != 1 or not names[0].endswith(" " + version) or held[names[0]] != sorted(wanted):
        raise Mismatch("the caches hold %s, not the %d files of build %s"
                       % (held, len(wanted), version))


def desktop_entry_name(source):
    with open(os.path.join(source, "share", "sunmirrors.desktop"), encoding="utf-8") as entry:
        return next(line.strip()[len("Name="):] for line in entry if line.startswith("Name="))


# The cases.

def black_before_first_event(case):
    case.open()
    picture = case.page.canvas()
    if picture[:2] != (WIDTH, HEIGHT):
        raise Mismatch("the canvas's backing store is %dx%d" % picture[:2])
    expect_black(picture)
    layout = case.page.evaluate("""(() => {
        const box = document.getElementById('screen').getBoundingClientRect();
        const root = document.documentElement;
        return [box.left, box.top, box.width, box.height, root.scrollWidth, root.scrollHeight,
                getComputedStyle(document.body).backgroundColor, document.fullscreenElement === null,
                window.sunmirrors.frames()];
    })()""")
    if layout != [0, 0, WIDTH, HEIGHT, WIDTH, HEIGHT, "rgb(0, 0, 0)", True, 0]:
        raise Mismatch("canvas at, size, page size, background, not full-screen, frames: %s" % layout)


def moves_match_desktop(case):
    case.open()
    paths = {
        "round the target": circle(40, 200),
        "corners and edges": [(0, 0), (1023, 0), (1023, 767), (0, 767), (512, 0), (0, 384)],
        "on the mirrors' row": [(x, 700) for x in range(300, 760, 23)],
        "through the text strip": [(x, 6) for x in range(0, 1024, 97)],
    }
    for name, moves in paths.items():
        for x, y in moves:
            case.move(x, y)
        hold_against_replay(case, case.page.canvas(), case.replay())
        print("%s: %d moves match the desktop" % (name, len(moves)))


def presses_and_touches_match_desktop(case):
    case.open()
    case.press(200, 150)
    case.touch([(800, 100), (780, 140), (760, 180), (700, 260)])
    case.move(300, 300)
    case.press(900, 600)
    case.touch([(100, 500)])
    frames = case.page.frames()
    if frames != 8:
        raise Mismatch("2 presses, 5 touch points and a move drew %d frames, not 8" % frames)
    hold_against_replay(case, case.page.canvas(), case.replay())


def device_scale_2_has_twice_the_detail(case):
    case.open(scale=2)
    for x, y in circle(25, 250) + [(100, 60), (950, 700)]:
        case.move(x, y)
    picture = case.page.canvas()
    if picture[:2] != (2 * WIDTH, 2 * HEIGHT):
        raise Mismatch("at device scale 2 the backing store is %dx%d" % picture[:2])
    size = case.page.evaluate(
        "[document.getElementById('screen').getBoundingClientRect().width, innerWidth]")
    if size != [WIDTH, WIDTH]:
        raise Mismatch("the canvas is %s CSS pixels wide in a %s-pixel viewport" % size)
    hold_against_replay(case, picture, case.replay())
    # Drawn sharp at the device's resolution: only the palette's colours, no blend of an
    # enlargement, and not a copy of the 1x picture's pixels doubled.
    width, height, pixels = picture
    strip = 2 * STRIP_HEIGHT
    colours = {tuple(pixels[i:i + 3]) for i in range(strip * width * 4, len(pixels), 4)}
    if not colours <= PALETTE:
        raise Mismatch("colours that no figure has: %s" % sorted(colours - PALETTE)[:5])
    _, _, single = case.replay(ratio=1)
    same, mixed, lit = 0, 0, 0
    for y in range(STRIP_HEIGHT, HEIGHT):
        for x in range(WIDTH):
            one = single[(y * WIDTH + x) * 4:(y * WIDTH + x) * 4 + 3]
            block = {bytes(pixels[((2 * y + dy) * width + 2 * x + dx) * 4:
                                  ((2 * y + dy) * width + 2 * x + dx) * 4 + 3])
                     for dy in (0, 1) for dx in (0, 1)}
            if one != b"\0\0\0" or block != {b"\0\0\0"}:
                lit += 1
                same += block == {one}
                mixed += len(block) > 1
    print("field pixels lit: %d; as at 1x: %d; with finer detail inside: %d" % (lit, same, mixed))
    if same < 0.6 * lit or mixed < 0.1 * lit:
        raise Mismatch("the 2x picture is not the 1x one at twice the resolution")
    (box1, _), (box2, _) = ink(case.replay(ratio=1), range(STRIP_HEIGHT)), ink(picture, range(strip))
    if not (box1 and box2 and 1.6 <= (box2[2] + 1) / (box1[2] + 1) <= 2.4):
        raise Mismatch("the text is %s at 2x and %s at 1x" % (box2, box1))


def esc_ends_and_nothing_is_drawn_after(case):
    case.open()
    for x, y in circle(10, 150):
        case.move(x, y)
    # Other keys do nothing: the demo goes on.
    for key, code, key_code in (("q", "KeyQ", 81), ("Enter", "Enter", 13), (" ", "Space", 32)):
        case.page.key(key, code, key_code, text=key if len(key) == 1 else None)
        case.events.append("key %d" % (ord(key) if len(key) == 1 else key_code))
    case.move(600, 300)
    if case.page.evaluate("window.sunmirrors.ended") or case.page.frames() != 11:
        raise Mismatch("a key other than Esc ended the demo or stopped its frames")
    case.escape()
    before = case.page.canvas()
    frames = case.page.frames()
    hold_against_replay(case, before, case.replay())
    case.page.move(100, 100)
    case.page.press(600, 200)
    case.page.touch([(300, 300), (320, 330)])
    after = case.page.canvas()
    if after != before or case.page.frames() != frames:
        raise Mismatch("the page drew after Esc (%d frames before, %d after)"
                       % (frames, case.page.frames()))
    line = case.page.evaluate("""(() => {
        const line = document.getElementById('ended');
        return [line.hidden, line.textContent, line.getClientRects().length,
                line.getBoundingClientRect().height];
    })()""")
    if line[0] or "ended" not in line[1] or line[2] != 1 or line[3] > 20:
        raise Mismatch("the end line (hidden, text, boxes, height): %s" % line)
    print("after Esc: %r" % line[1])


def every_move_draws_a_frame(case):
    case.open()
    moves = circle(5000, 300)
    started = time.monotonic()
    case.moves(moves)  # sent ahead of the answers: the browser may merge moves into one event
    frames = case.page.frames()
    print("5000 moves sent in %.1f s, %d frames drawn" % (time.monotonic() - started, frames))
    if frames != 5000:
        raise Mismatch("5000 moves drew %d frames" % frames)
    hold_against_replay(case, case.page.canvas(), case.replay())


def resize_is_a_new_screen(case):
    case.open()
    for x, y in circle(8, 200):
        case.move(x, y)
    for width, height in ((800, 600), (1024, 768), (1280, 720)):
        case.resize(width, height)
        for x, y in circle(8, 150, centre=(width // 2, height // 2)):
            case.move(x, y)
        picture = case.page.canvas()
        hold_against_replay(case, picture, case.replay())
        print("%dx%d: the canvas matches the desktop after the same screen change" % (width, height))


def new_device_ratio_is_a_new_canvas(case):
    # Headless Chromium fires resize for a new ratio only with a new size: both change here.
    case.open()
    for x, y in circle(8, 200):
        case.move(x, y)
    for width, height, scale in ((800, 600, 2), (1024, 768, 1.5), (1024, 700, 1)):
        case.resize(width, height, scale)
        picture = case.page.canvas()
        if picture[:2] != (round(width * scale), round(height * scale)):
            raise Mismatch("at ratio %s the backing store is %dx%d" % ((scale,) + picture[:2]))
        expect_black(picture)  # drawn for other pixels, the old picture is not kept
        for x, y in circle(8, 150, centre=(width // 2, height // 2)):
            case.move(x, y)
        hold_against_replay(case, case.page.canvas(), case.replay())
        print("%dx%d at ratio %s: a new canvas, and the moves after it match the desktop"
              % (width, height, scale))


def idle_at_rest(case):
    case.open()
    for x, y in circle(20, 200):
        case.move(x, y)
    case.page.call("Performance.enable", timeDomain="timeTicks")

    def metrics():
        values = case.page.call("Performance.getMetrics")["metrics"]
        return {metric["name"]: metric["value"] for metric in values}

    first = metrics()
    time.sleep(5)
    last = metrics()
    script = last["ScriptDuration"] - first["ScriptDuration"]
    task = last["TaskDuration"] - first["TaskDuration"]
    print("over 5 s at rest: script %.3f ms, tasks %.3f ms, frames %d"
          % (script * 1000, task * 1000, case.page.frames()))
    # An empty loop on animation frames runs about 30 ms of script in 5 s here, and 190 ms of
    # tasks; at rest the browser's own tasks take 15 to 45 ms, more on a slower machine.
    if script > 0.001 or task > 0.25:
        raise Mismatch("the page works while nothing happens")


def manifest_makes_it_installable(case):
    case.open()
    answer = case.page.call("Page.getAppManifest")
    if not answer.get("url", "").startswith(case.site.url) or answer["errors"]:
        raise Mismatch("the manifest at %r has errors %s"
                       % (answer.get("url"), answer.get("errors")))
    manifest, raw = answer.get("manifest", {}), json.loads(answer["data"])
    url = case.site.url
    wanted = {"name": desktop_entry_name(case.arguments.source), "display": "kFullscreen",
              "backgroundColor": "rgba(0,0,0,1)", "themeColor": "rgba(0,0,0,1)",
              "startUrl": url, "scope": url, "id": url}
    found = {key: manifest.get(key) for key in wanted}
    if found != wanted or not raw.get("short_name"):
        raise Mismatch("the manifest has %s and short name %r; wanted %s"
                       % (found, raw.get("short_name"), wanted))
    # The theme's icons, each served as a picture of the size it is listed at.
    theme = glob.glob(os.path.join(case.arguments.source, "share", "icons", "hicolor", "*", "apps",
                                   "sunmirrors.png"))
    icons = {icon["sizes"]: icon["url"] for icon in manifest.get("icons", [])}
    if sorted(icons) != sorted(path.split(os.sep)[-3] for path in theme):
        raise Mismatch("the manifest lists icons of %s, the theme has %d"
                       % (sorted(icons), len(theme)))
    decoded = case.page.evaluate("""Promise.all(%s.map(async (url) => {
        const picture = await createImageBitmap(await (await fetch(url)).blob());
        return picture.width + 'x' + picture.height;
    }))""" % json.dumps(list(icons.values())))
    if decoded != list(icons):
        raise Mismatch("icons listed as %s are %s" % (list(icons), decoded))
    errors = case.page.call("Page.getInstallabilityErrors")["installabilityErrors"]
    if errors:
        raise Mismatch("Chromium would not install the page: %s" % errors)
    print("%r installable, %s, with %d icons" % (manifest["name"], manifest["display"], len(icons)))


def service_worker_serves_the_site(case):
    case.open()
    # The worker takes the page that registered it once it has cached the site.
    case.page.wait_for("navigator.serviceWorker.controller !== null")
    expect_cached(case, case.arguments.site, site_version(case.arguments.site))
    del case.site.asked[:]
    case.reload()
    controlled = case.page.evaluate("navigator.serviceWorker.controller !== null")
    asked = list(case.site.asked)
    # Of the server only the page is asked, which names the build the server has now; and, at any
    # time, the worker's script, as the browser looks for a new one.
    if not controlled or "/" not in asked or set(asked) - {"/", "/service_worker.js"}:
        raise Mismatch("on a reload the page was controlled: %s; the server was asked for %s"
                       % (controlled, asked))
    print("reloaded from the cache; the server was asked for %s" % asked)


def expect_field_drawn(case):
    """A black page that draws the frame at its first move, and what the desktop draws after."""
    expect_black(case.page.canvas())
    case.move(700, 200)
    if case.page.frames() != 1:
        raise Mismatch("the first move drew %d frames" % case.page.frames())
    hold_against_replay(case, case.page.canvas(), case.replay())
    for x, y in circle(20, 200):
        case.move(x, y)
    hold_against_replay(case, case.page.canvas(), case.replay())


def offline_reload_shows_the_field(case):
    case.open()
    case.page.wait_for("navigator.serviceWorker.controller !== null")
    case.site.close()
    case.reload()
    expect_field_drawn(case)
    print("with the server stopped, the reloaded page draws what the desktop draws")


# Changes that make another build; the wasm may end in a custom section: id 0, 3 bytes, a name of 1.
CHANGES = {"sunmirrors.js": b"\nwindow.sunmirrorsBuild = 'B';\n", "sunmirrors.wasm": b"\0\3\1BB"}


def changed_site(case, name, files):
    """A copy of the built site with the changes to the files, stamped again; and its version."""
    folder = case.scratch(name)
    shutil.copytree(case.arguments.site, folder)
    for file in files:
        with open(os.path.join(folder, file), "ab") as out:
            out.write(CHANGES[file])
    return folder, stamp(case, folder)


def serve_built_copy(case):
    """Serves a copy of the built site, opens it, and waits until its worker controls the page."""
    served = case.scratch("served")
    shutil.copytree(case.arguments.site, served)
    # The server's dates have whole seconds: the old build's are put a minute back, so that a copy
    # of its page is not taken for a new one's copied in later.
    for root, _, names in os.walk(served):
        for name in names:
            past = os.path.getmtime(os.path.join(root, name)) - 60
            os.utime(os.path.join(root, name), (past, past))
    case.serve(served)
    case.page.call("ServiceWorker.enable")
    case.open()
    case.page.wait_for("navigator.serviceWorker.controller !== null")
    return served


def running(case):
    """The script the page runs, the mark the changed script leaves, and the wasm it fetched."""
    return case.page.evaluate("""[
        document.querySelector('script[src]').src, window.sunmirrorsBuild,
        performance.getEntriesByType('resource').map((entry) => entry.name)
            .filter((name) => name.includes('.wasm'))]""")


def new_build_is_taken_on_next_load(case):
    old_version = site_version(case.arguments.site)
    # The version is the build's, made again alike from the same files, and a new one for a
    # change to either built file.
    versions = {"none": changed_site(case, "same", [])[1]}
    if versions["none"] != old_version:
        raise Mismatch("stamped again, the build %s has version %s"
                       % (old_version, versions["none"]))
    for file in CHANGES:
        versions[file] = changed_site(case, file, [file])[1]
    new, new_version = changed_site(case, "new", list(CHANGES))
    versions["both"] = new_version
    if len(set(versions.values())) != len(versions):
        raise Mismatch("versions after changes: %s" % versions)

    served = serve_built_copy(case)
    shutil.copytree(new, served, dirs_exist_ok=True)
    case.reload()
    wanted = [case.site.url + "sunmirrors.js?v=" + new_version, "B",
              [case.site.url + "sunmirrors.wasm?v=" + new_version]]
    if running(case) != wanted:
        raise Mismatch("the load after the new build runs %s, not %s" % (running(case), wanted))
    # The new worker takes over from the old, and the old build's cache goes.
    case.page.wait_for("caches.keys().then((names) => names.length === 1 && "
                       "names[0].endsWith(' %s'))" % new_version)
    expect_cached(case, new, new_version)
    expect_field_drawn(case)
    case.site.close()
    case.reload()
    if running(case) != wanted:
        raise Mismatch("with the server stopped the new build's page runs %s" % running(case))
    expect_field_drawn(case)
    print("build %s, then %s on the next load, and from its cache with the server stopped"
          % (old_version, new_version))


def half_copied_build_is_not_cached(case):
    old_version = site_version(case.arguments.site)
    new, new_version = changed_site(case, "new", list(CHANGES))
    served = serve_built_copy(case)
    # A server halfway through copying the new build in: its page and worker, the old script and
    # wasm. The new worker tries to install, and gives up.
    for name in ("index.html", "service_worker.js"):
        shutil.copy2(os.path.join(new, name), os.path.join(served, name))
    case.reload()
    case.page.wait_event("ServiceWorker.workerVersionUpdated", lambda event: any(
        version["status"] == "redundant" for version in event["params"]["versions"]))
    expect_cached(case, case.arguments.site, old_version)
    # The old build still loads with the server stopped.
    case.site.close()
    case.reload()
    if running(case)[:2] != [case.site.url + "sunmirrors.js?v=" + old_version, None]:
        raise Mismatch("with the server stopped the page runs %s" % running(case))
    expect_field_drawn(case)
    print("half of build %s on the server: build %s kept, and loaded with the server stopped"
          % (new_version, old_version))


CASES = {case.__name__: case for case in (
    black_before_first_event, moves_match_desktop, presses_and_touches_match_desktop,
    device_scale_2_has_twice_the_detail, esc_ends_and_nothing_is_drawn_after,
    every_move_draws_a_frame, resize_is_a_new_screen, new_device_ratio_is_a_new_canvas,
    idle_at_rest, manifest_makes_it_installable, service_worker_serves_the_site,
    offline_reload_shows_the_field, new_build_is_taken_on_next_load,
    half_copied_build_is_not_cached)}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("case", choices=sorted(CASES))
    parser.add_argument("--site", required=True)
    parser.add_argument("--replay", required=True)
    parser.add_argument("--source", required=True,
                        help="the checkout: its desktop entry, icons and the site's stamping script")
    parser.add_argument("--cmake", default="cmake")
    arguments = parser.parse_args()
    if not os.path.isfile(os.path.join(arguments.site, "index.html")):
        if os.environ.get(SKIP_VARIABLE) == "1":
            print("skipped: %s is not built and %s=1" % (arguments.site, SKIP_VARIABLE))
            return 77
        print("%s is missing: run scripts/web to build the site (or set %s=1 to skip the browser "
              "tests)" % (arguments.site, SKIP_VARIABLE), file=sys.stderr)
        return 1
    case = Case(arguments)
    try:
        CASES[arguments.case](case)
    except (Mismatch, browser.Failure) as failure:
        print("FAILED: %s" % failure, file=sys.stderr)
        return 1
    finally:
        case.close()
    return 0


if __name__ == "__main__":
    sys.exit(main())
