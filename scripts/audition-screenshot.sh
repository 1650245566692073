#!/usr/bin/env bash
# Auditions the demo loop, repeated to 36 s as a stand-in for a master, with every factory preset,
# and saves the page as a reader first sees it, with Master Glue chosen, as docs/audition-page.png.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-packages.sh scripts/packages-build.txt scripts/packages-test.txt

cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release
cmake --build build/release --target corvane-render -j "$(nproc)"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
build/release/bin/corvane-render demo-loop "$work/loop.flac" >/dev/null
flac -d -s -c --force-raw-format --endian=little --sign=signed "$work/loop.flac" >"$work/loop.raw"
python3 - "$work/loop.raw" "$work/master.wav" <<'PYTHON'
import sys, wave
with open(sys.argv[1], "rb") as loop:
    frames = loop.read()
with wave.open(sys.argv[2], "wb") as master:  # the demo loop's 16-bit stereo at 44.1 kHz
    master.setnchannels(2)
    master.setsampwidth(2)
    master.setframerate(44100)
    master.writeframes(frames * 6)
PYTHON
mkdir "$work/audition"
build/release/bin/corvane-render audition "$work/master.wav" --out "$work/audition" >/dev/null

# Debian's python3, which has Debian's Selenium.
/usr/bin/python3 - "$work/audition/index.html" "$work/profile" docs/audition-page.png <<'PYTHON'
import sys, time, urllib.parse
from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.action_chains import ActionChains

page, profile, picture = sys.argv[1:]
options = webdriver.ChromeOptions()
options.binary_location = "/usr/bin/chromium"
for flag in ["--headless", "--disable-gpu", "--no-first-run", "--window-size=1280,1000", "--hide-scrollbars",
             "--autoplay-policy=no-user-gesture-required", "--user-data-dir=" + profile, "--no-sandbox"]:
    options.add_argument(flag)
driver = webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=options)
try:
    driver.get("file://" + urllib.parse.quote(page))
    driver.execute_async_script("const done = arguments[arguments.length - 1]; audition.ready.then(() => done(), done);")
    for key in ["1", " "]:  # Master Glue, played for a few seconds
        ActionChains(driver).send_keys(key).perform()
    time.sleep(4.2)
    ActionChains(driver).send_keys(" ").perform()
    time.sleep(0.2)
    driver.save_screenshot(picture)
finally:
    driver.quit()
PYTHON
echo "Saved docs/audition-page.png"
