"""Figures of the browser build, with their budgets, as one table.

    web_bench.py --site build-web/site

Sizes as served (gzip -9; the whole site's against the budget), the time from a pointer event to
the canvas's changed pixels measured inside the page, the first frame after a load from a warm
cache (the service worker's), a flood of moves, and the work a page at rest does. Exits 1 when a
budget is missed.
"""

import argparse
import gzip
import math
import os
import statistics
import sys
import time

import browser

BUDGET_SIZE = 1024 * 1024  # every file of the site (the font is inside the wasm) gzipped
BUDGET_LATENCY_MS = 1.0
BUDGET_FIRST_FRAME_MS = 300.0


def gzipped(path):
    with open(path, "rb") as file:
        return len(gzip.compress(file.read(), 9))


def circle(count, radius):
    return [(round(512 + radius * math.cos(2 * math.pi * i / count)),
             round(384 + radius * math.sin(2 * math.pi * i / count))) for i in range(count)]


def percentile(values, fraction):
    ordered = sorted(values)
    return ordered[min(len(ordered) - 1, int(fraction * len(ordered)))]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--site", required=True)
    parser.add_argument("--font", help="the subset font, to show its share (default: beside site)")
    arguments = parser.parse_args()
    if not os.path.isfile(os.path.join(arguments.site, "index.html")):
        print("%s is missing: run scripts/web first" % arguments.site, file=sys.stderr)
        return 1
    font = arguments.font or os.path.join(arguments.site, "..", "font", "sunmirrors.ttf")
    rows = []

    def row(figure, measured, budget="-", passed=None):
        verdict = "-" if passed is None else ("PASS" if passed else "FAIL")
        rows.append((figure, measured, budget, verdict))

    wasm = gzipped(os.path.join(arguments.site, "sunmirrors.wasm"))
    js = gzipped(os.path.join(arguments.site, "sunmirrors.js"))
    row("sunmirrors.wasm, gzipped", "%.1f kB" % (wasm / 1000))
    row("sunmirrors.js, gzipped", "%.1f kB" % (js / 1000))
    if os.path.isfile(font):
        row("of which the embedded font, inside the wasm (%d bytes raw), gzipped"
            % os.path.getsize(font),
            "%.1f kB" % (gzipped(font) / 1000))
    row("wasm + js + font, gzipped", "%.1f kB" % ((wasm + js) / 1000))
    # What an install downloads and keeps: the page, the manifest, the icons, the service worker.
    files = [os.path.join(root, name)
             for root, _, names in os.walk(arguments.site) for name in names]
    site_size = sum(gzipped(path) for path in files)
    row("the whole site, %d files, gzipped" % len(files), "%.1f kB" % (site_size / 1000), "1024 kB",
        site_size <= BUDGET_SIZE)

    site = browser.Site(arguments.site)
    chromium = browser.Browser()
    page = chromium.page()
    try:
        # Pointer event to pixels: from the handler's start to putImageData's return, one move at
        # a time so that each is its own event.
        page.open(site.url + "?measure")
        for x, y in circle(300, 250):
            page.move(x, y)
        latencies = page.evaluate("window.sunmirrors.latencies")
        queued = page.evaluate("window.sunmirrors.eventLatencies")
        median = statistics.median(latencies)
        row("pointer event to pixels changed, median of %d" % len(latencies), "%.3f ms" % median,
            "%.1f ms" % BUDGET_LATENCY_MS, median <= BUDGET_LATENCY_MS)
        row("the same, 99th percentile", "%.3f ms" % percentile(latencies, 0.99))
        row("from the event's time stamp (browser queue included), median",
            "%.3f ms" % statistics.median(queued))

        # First frame after a load from a warm cache: the first load fills the cache.
        loads = []
        for _ in range(6):
            page.navigate(site.url)
            page.move(300, 200)
            page.wait_for("window.sunmirrors.firstFrameAt !== null")
            ready, first, latency = page.evaluate(
                "[sunmirrors.readyAt, sunmirrors.firstFrameAt, sunmirrors.frames()]")
            loads.append((ready, first))
        warm = loads[1:]
        ready = statistics.median(load[0] for load in warm)
        row("load to ready (black canvas shown), warm, median of %d" % len(warm), "%.1f ms" % ready)
        # The first move is sent when the harness sees the page ready; its frame then takes:
        page.open(site.url + "?measure")
        page.move(300, 200)
        first_frame = page.evaluate("window.sunmirrors.latencies[0]")
        row("first frame after load, warm (ready + first frame's drawing)",
            "%.1f ms" % (ready + first_frame), "%.0f ms" % BUDGET_FIRST_FRAME_MS,
            ready + first_frame <= BUDGET_FIRST_FRAME_MS)
        row("first load, cold cache, to ready", "%.1f ms" % loads[0][0])

        # A flood: 5000 moves sent ahead of their answers.
        page.open(site.url)
        page.evaluate("window.benchEvents = 0; document.getElementById('screen')"
                      ".addEventListener('pointermove', () => ++window.benchEvents)")
        started = time.monotonic()
        page.moves(circle(5000, 300))
        seconds = time.monotonic() - started
        frames, events = page.evaluate("[sunmirrors.frames(), window.benchEvents]")
        row("5000 moves: frames drawn (pointermove events carrying them)",
            "%d (%d)" % (frames, events))
        row("5000 moves, sent over DevTools until the last is drawn", "%.0f ms" % (seconds * 1000))

        # At rest.
        page.call("Performance.enable", timeDomain="timeTicks")
        before = {m["name"]: m["value"] for m in page.call("Performance.getMetrics")["metrics"]}
        time.sleep(5)
        after = {m["name"]: m["value"] for m in page.call("Performance.getMetrics")["metrics"]}
        script = (after["ScriptDuration"] - before["ScriptDuration"]) * 1000
        tasks = (after["TaskDuration"] - before["TaskDuration"]) * 1000
        row("script run over 5 s at rest", "%.3f ms" % script, "0 ms", script < 0.001)
        row("browser tasks over 5 s at rest (the browser's own)", "%.1f ms" % tasks)
    finally:
        page.close()
        chromium.close()
        site.close()

    print("| figure | measured | budget | verdict |")
    print("|---|---|---|---|")
    for figure in rows:
        print("| %s | %s | %s | %s |" % figure)
    return 1 if any(figure[3] == "FAIL" for figure in rows) else 0


if __name__ == "__main__":
    sys.exit(main())
