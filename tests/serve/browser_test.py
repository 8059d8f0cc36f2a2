#!/usr/bin/python3
"""The map page in a real browser: headless Chromium driven by Selenium.

Makes the demo world, bakes its ring twice (the second bake with one value of landblock 0xA9B4
moved in its last decimal), serves the first compared with the second, and checks what a person
would see: no console errors, the overview and detail tiles in the expected colours at known
places, a click on a placement showing its line, the drifted landblock marked and listed with both
lines of its changed placement, and the address reproducing the view.

    browser_test.py MAKE_DEMO_WORLD OSTREVANE_SCENERY [--screenshot FILE.png]

With --screenshot it only writes a picture of the page (the README's) and checks nothing more.
Exit status 0 when every check passes.
"""

import argparse
import io
import json
import shutil
import subprocess
import sys
import tempfile
import time
import urllib.request
from pathlib import Path

from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.by import By
from selenium.webdriver.support.ui import WebDriverWait

WAIT_SECONDS = 60
DRIFTED = 0xA9B4


def run(*command):
    subprocess.run(command, check=True, stdout=subprocess.DEVNULL)


def make_bakes(tools, root):
    """The demo world, its ring baked, and a copy with one value moved in its last decimal."""
    world = root / "world"
    run(tools.make_demo_world, str(world))
    here = root / "here"
    run(tools.ostrevane_scenery, "bake", "--portal", str(world / "client_portal.dat"),
        "--cell", str(world / "client_cell_1.dat"), "--out", str(here), "--quiet")
    other = root / "other"
    shutil.copytree(here, other)
    (other / "manifest.tsv").unlink()
    path = other / "0xA9B4.scenery.jsonl"
    lines = path.read_text().splitlines()
    fields = json.loads(lines[2])
    moved = f'"x":{fields["x"] + 0.000001:.6f}'
    original = f'"x":{fields["x"]:.6f}'
    assert original in lines[2], lines[2]
    lines[2] = lines[2].replace(original, moved)
    path.write_text("\n".join(lines) + "\n")
    return world, here, other


class Server:
    def __init__(self, tools, world, here, other):
        self.process = subprocess.Popen(
            [tools.ostrevane_scenery, "serve", "--portal", str(world / "client_portal.dat"),
             "--cell", str(world / "client_cell_1.dat"), "--bake", str(here), "--diff", str(other),
             "--listen", "127.0.0.1:0"],
            stdout=subprocess.PIPE, text=True)
        self.url = self.process.stdout.readline().strip().rstrip("/")
        if not self.url.startswith("http://127.0.0.1:"):
            raise RuntimeError("the server printed no address: " + repr(self.url))

    def json(self, path):
        with urllib.request.urlopen(self.url + path, timeout=WAIT_SECONDS) as response:
            return json.load(response)

    def stop(self):
        self.process.terminate()
        self.process.wait(timeout=WAIT_SECONDS)


def browser(profile):
    options = webdriver.ChromeOptions()
    options.binary_location = "/usr/bin/chromium"
    for flag in ("--headless", "--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run",
                 "--disable-background-networking", "--disable-component-update", "--disable-sync",
                 "--disable-dev-shm-usage", "--window-size=1400,900",
                 "--force-device-scale-factor=1", f"--user-data-dir={profile}"):
        options.add_argument(flag)
    options.set_capability("goog:loggingPrefs", {"browser": "ALL"})
    return webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=options)


def wait_for_tiles(driver):
    """Until the page is ready and every tile in view has loaded."""
    def settled(d):
        return d.execute_script("""
            if (document.body.dataset.ready !== 'true') return false;
            const tiles = [...document.querySelectorAll('img.leaflet-tile')];
            return tiles.length > 0 && tiles.every((t) => t.complete && t.naturalWidth > 0 &&
                t.classList.contains('leaflet-tile-loaded'));""")
    WebDriverWait(driver, WAIT_SECONDS).until(settled)
    time.sleep(0.5)  # the fade-in of the last tiles


def open_view(driver, server, z, x, y, layer, selection=None):
    address = f"{server.url}/#z={z}&x={x}&y={y}&layer={layer}"
    if selection:
        address += "&sel=" + selection
    driver.get("about:blank")
    driver.get(address)
    wait_for_tiles(driver)


def map_picture(driver):
    from PIL import Image
    return Image.open(io.BytesIO(driver.find_element(By.ID, "map").screenshot_as_png)).convert("RGB")


def screen_point(driver, z, centre_x, centre_y, x, y):
    """The map element's pixel of world point (x, y) when the view is centred at (centre_x,
    centre_y) at zoom z (one landblock is 2^z pixels, north up)."""
    size = driver.find_element(By.ID, "map").size
    scale = 2 ** z
    return (round(size["width"] / 2 + (x - centre_x) * scale),
            round(size["height"] / 2 - (y - centre_y) * scale))


def close(a, b, tolerance=6):
    return all(abs(p - q) <= tolerance for p, q in zip(a, b))


def hex_colour(text):
    return tuple(int(text[i:i + 2], 16) for i in (1, 3, 5))


class Checks:
    def __init__(self):
        self.failed = 0
        self.passed = 0

    def check(self, condition, what):
        if condition:
            self.passed += 1
            print("ok:", what)
        else:
            self.failed += 1
            print("FAILED:", what)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("make_demo_world")
    parser.add_argument("ostrevane_scenery")
    parser.add_argument("--screenshot")
    tools = parser.parse_args()
    checks = Checks()
    with tempfile.TemporaryDirectory() as temporary:
        root = Path(temporary)
        world, here, other = make_bakes(tools, root)
        server = Server(tools, world, here, other)
        driver = browser(root / "profile")
        try:
            if tools.screenshot:
                lb = server.json("/api/landblock/A9B4")
                first = server.json("/api/placement/A9B4/3")
                x = 0xA9 + first["x"] / 192
                y = 0xB4 + first["y"] / 192
                open_view(driver, server, 9, x, y, "drift", "A9B4:3")
                driver.save_screenshot(tools.screenshot)
                print("wrote", tools.screenshot, "of", lb["id"])
                return 0
            run_checks(driver, server, here, checks)
        finally:
            driver.quit()
            server.stop()
    print(f"{checks.passed} passed, {checks.failed} failed")
    return 0 if checks.failed == 0 else 1


def run_checks(driver, server, here, checks):
    world = server.json("/api/world")

    # The overview: a landblock in its density colour, a landblock without terrain grey.
    cx, cy = 0xA9 + 0.5, 0xB4 + 0.5
    open_view(driver, server, 3, cx, cy, "density")
    picture = map_picture(driver)
    summary = server.json("/api/landblock/A6B0")
    scale = world["density_scale"]
    top = scale[-1]["value"]
    t = min(summary["placements"] / top, 1.0)
    low, mid, high = (hex_colour(s["colour"]) for s in (scale[0], scale[2], scale[4]))
    def mix(a, b, f):
        return tuple(round(p + (q - p) * f) for p, q in zip(a, b))
    expected = mix(low, mid, t * 2) if t < 0.5 else mix(mid, high, (t - 0.5) * 2)
    px = screen_point(driver, 3, cx, cy, 0xA6 + 0.5, 0xB0 + 0.5)
    checks.check(close(picture.getpixel(px), expected),
                 f"overview: 0xA6B0 ({summary['placements']} placements) in {expected}, "
                 f"seen {picture.getpixel(px)}")
    px = screen_point(driver, 3, cx, cy, cx - 10, cy + 10)
    checks.check(close(picture.getpixel(px), hex_colour(world["colours"]["no_terrain"])),
                 f"overview: a landblock without terrain grey, seen {picture.getpixel(px)}")

    # The drift marker of 0xA9B4 at its centre, in the colour of a last-decimal drift.
    drift = server.json("/api/drift")
    marked = [lb for lb in drift["landblocks"] if lb["id"] == "0xA9B4"]
    checks.check(drift["drifted"] == 1 and len(marked) == 1,
                 f"drift: exactly 0xA9B4 drifted ({drift['drifted']} listed)")
    px = screen_point(driver, 3, cx, cy, cx, cy)
    checks.check(close(picture.getpixel(px), hex_colour(world["drift_scale"][0]["colour"])),
                 f"overview: drift marker on 0xA9B4 in the last-decimal colour, "
                 f"seen {picture.getpixel(px)}")
    # The page asks for the list again while the server's survey goes on.
    def listed(d):
        items = d.find_elements(By.CSS_SELECTOR, "#drift-list li")
        return [i.get_attribute("data-id") for i in items] or False
    try:
        names = WebDriverWait(driver, WAIT_SECONDS).until(listed)
    except Exception:
        names = []
    checks.check(names == ["0xA9B4"], f"drift: the list names 0xA9B4 ({names})")

    # The detail: a placement of another landblock as a glyph of its kind, and a click on it
    # shows its line as the bake wrote it.
    lines = (here / "0xA8B3.scenery.jsonl").read_text().splitlines()
    index = len(lines) // 2
    placement = server.json(f"/api/placement/A8B3/{index + 1}")
    x = 0xA8 + placement["x"] / 192
    y = 0xB3 + placement["y"] / 192
    open_view(driver, server, 11, x, y, "density")
    picture = map_picture(driver)
    kind = world["colours"]["gfx" if placement["values"]["obj_id"].startswith("0x01") else "setup"]
    centre = screen_point(driver, 11, x, y, x, y)
    checks.check(close(picture.getpixel(centre), hex_colour(kind)),
                 f"detail: the placement's glyph in {kind}, seen {picture.getpixel(centre)}")
    click(driver, centre)
    line = WebDriverWait(driver, WAIT_SECONDS).until(
        lambda d: d.find_elements(By.ID, "placement-line"))[0].text
    checks.check(line == lines[index], "click: the panel shows the placement's line")

    # The address reproduces the view and the selection.
    address = driver.current_url
    checks.check(f"sel=A8B3:{index + 1}" in address, "address: names the selected placement")
    driver.get("about:blank")
    driver.get(address)
    wait_for_tiles(driver)
    again = WebDriverWait(driver, WAIT_SECONDS).until(
        lambda d: d.find_elements(By.ID, "placement-line"))[0].text
    checks.check(driver.current_url == address and again == lines[index],
                 "address: opening it shows the same view and placement")
    checks.check(close(map_picture(driver).getpixel(centre), hex_colour(kind)),
                 "address: the same glyph at the same place")

    # The drifted placement: clicking it shows both lines side by side.
    changed = server.json("/api/placement/A9B4/3")
    x = 0xA9 + changed["x"] / 192
    y = 0xB4 + changed["y"] / 192
    open_view(driver, server, 11, x, y, "drift")
    click(driver, screen_point(driver, 11, x, y, x, y))
    here_line = WebDriverWait(driver, WAIT_SECONDS).until(
        lambda d: d.find_elements(By.ID, "line-here"))[0].text
    other_line = driver.find_element(By.ID, "line-other").text
    checks.check(here_line.endswith(changed["text"]) and
                 other_line.endswith(changed["compared"]["other_text"]) and
                 changed["text"] != changed["compared"]["other_text"],
                 "drift: the changed placement shows both lines")
    members = [m["member"] for m in changed["compared"]["members"]]
    checks.check(members == ["x"], f"drift: the member that differs is x ({members})")

    errors = [entry for entry in driver.get_log("browser") if entry["level"] == "SEVERE"]
    checks.check(not errors, "console: no errors" + "".join("\n  " + e["message"] for e in errors))


def click(driver, point):
    element = driver.find_element(By.ID, "map")
    size = element.size
    ActionChains(driver).move_to_element_with_offset(
        element, point[0] - size["width"] // 2, point[1] - size["height"] // 2).click().perform()


if __name__ == "__main__":
    sys.exit(main())
