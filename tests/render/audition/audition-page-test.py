#!/usr/bin/python3
"""corvane-render audition in a real browser: Debian's Chromium, headless, through Selenium.

On a small generated input with a hostile name, the page opened from file:// must load nothing but
its own files and log no error; decode every version to the excerpt's length at the input's rate,
to the samples the renderer wrote, and refuse audio of another length; keep the position across a
switch during playback; fade, stop at the end and loop as heard (transport_checks.py); take its
keys wherever the focus is; hide names and figures while blind, shuffle without bias and reveal the
mapping it played; count an ABX run; and give for each version a command that renders what the page
plays. A page of ten versions reaches the tenth by its key and warns of clipping with the figures
of the samples before rounding.

Usage: audition-page-test.py CORVANE_RENDER
Chromium and its driver are found on PATH, or named by CORVANE_CHROMIUM and CORVANE_CHROMEDRIVER.
"""

import base64
import json
import math
import os
import random
import re
import shlex
import shutil
import struct
import subprocess
import sys
import tempfile
import time
import urllib.parse

from selenium import webdriver
from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.support.ui import Select
from selenium.common.exceptions import NoAlertPresentException
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.by import By

from transport_checks import check_transport

RATE = 44100
SECONDS = 6
EXCERPT_START, EXCERPT_LENGTH = 1.5, 3.47  # not a whole tenth: the loop's default end is the true end
# Markup, and a right-to-left override that would show the name reversed.
HOSTILE_NAME = "<img src=x onerror=alert(1)>\u202e.wav"

failures = []


def check(condition, message):
    if not condition:
        failures.append(message)
        print("FAIL: " + message, file=sys.stderr)


def chunks_of(data):
    """The chunks of a RIFF (or RF64) file: name to bytes."""
    chunks, offset = {}, 12
    while offset + 8 <= len(data):
        name, size = data[offset:offset + 4], struct.unpack("<I", data[offset + 4:offset + 8])[0]
        if name == b"data" and size == 0xFFFFFFFF:  # RF64: the size is in ds64
            size = len(data) - offset - 8
        chunks[name] = data[offset + 8:offset + 8 + size]
        offset += 8 + size + (size & 1)
    return chunks


def write_float_wav(path, channels):
    frames = len(channels[0])
    samples = [channel[i] for i in range(frames) for channel in channels]
    payload = struct.pack("<%df" % len(samples), *samples)
    fmt = struct.pack("<HHIIHH", 3, len(channels), RATE, RATE * 4 * len(channels), 4 * len(channels), 32)
    with open(path, "wb") as file:
        file.write(b"RIFF" + struct.pack("<I", 4 + 8 + len(fmt) + 8 + len(payload)) + b"WAVE")
        file.write(b"fmt " + struct.pack("<I", len(fmt)) + fmt + b"data" + struct.pack("<I", len(payload)) + payload)


def read_float_wav(path):
    with open(path, "rb") as file:
        chunks = chunks_of(file.read())
    channels = struct.unpack("<HH", chunks[b"fmt "][:4])[1]
    format_tag, bits = struct.unpack("<H", chunks[b"fmt "][:2])[0], struct.unpack("<H", chunks[b"fmt "][14:16])[0]
    assert bits == 32 and format_tag in (3, 0xFFFE), "the render is not 32-bit float"
    data = chunks[b"data"]
    return struct.unpack("<%df" % (len(data) // 4), data), channels


def generated_signal():
    """Two sines and noise, stereo, swelling: a signal the saturator works on audibly."""
    noise = random.Random(27)
    left, right = [], []
    for i in range(RATE * SECONDS):
        t = i / RATE
        level = 0.25 + 0.2 * math.sin(2 * math.pi * 0.3 * t)
        left.append(level * (math.sin(2 * math.pi * 110 * t) + 0.3 * math.sin(2 * math.pi * 1870 * t)) + 0.02 * (noise.random() - 0.5))
        right.append(level * (math.sin(2 * math.pi * 165 * t) + 0.3 * math.sin(2 * math.pi * 2930 * t)) + 0.02 * (noise.random() - 0.5))
    return [left, right]


def flac_samples(audio_script, bits):
    """The integers of the FLAC inside a version's audio script, interleaved."""
    with open(audio_script) as file:
        text = file.read()
    flac = base64.b64decode(text[text.index('"') + 1:text.rindex('"')])
    raw = subprocess.run(["flac", "-d", "-s", "-c", "--force-raw-format", "--endian=little", "--sign=signed", "-"],
                         input=flac, stdout=subprocess.PIPE, check=True).stdout
    width = bits // 8
    return [int.from_bytes(raw[i:i + width], "little", signed=True) for i in range(0, len(raw), width)]


def stored(sample, bits):
    """The renderer's rounding of a float sample to an integer step (half away from zero, clamped)."""
    steps = float(1 << (bits - 1))
    scaled = min(max(sample * steps, -steps), steps - 1.0)
    truncated = int(scaled)
    fraction = scaled - truncated
    return truncated + (1 if fraction >= 0.5 else 0) - (1 if fraction <= -0.5 else 0)


def float32(value):
    return struct.unpack("<f", struct.pack("<f", value))[0]


def guessing_probability(correct, trials):
    return sum(math.comb(trials, k) for k in range(correct, trials + 1)) / 2 ** trials


def visible(text):
    """The page's rendering of a text: characters that reorder text shown by their code points."""
    return re.sub("[\u061c\u200b-\u200f\u202a-\u202e\u2060-\u2069\ufeff]", lambda m: "<U+%04X>" % ord(m.group()), text)


def page_data(page):
    with open(os.path.join(page, "audition-data.js")) as file:
        text = file.read()
    return json.loads(text[text.index("{"):text.rindex("}") + 1])


def open_page(driver, page):
    driver.get("file://" + urllib.parse.quote(page) + "/index.html")
    return driver.execute_async_script("const done = arguments[arguments.length - 1];"
                                       "audition.ready.then(() => done('ready'), (error) => done(String(error)));")


def start_browser(profile):
    chromium = os.environ.get("CORVANE_CHROMIUM") or shutil.which("chromium")
    driver_program = os.environ.get("CORVANE_CHROMEDRIVER") or shutil.which("chromedriver")
    if not chromium or not driver_program:
        sys.exit("audition-page-test: chromium and chromedriver are needed (Debian: chromium chromium-driver)")
    options = webdriver.ChromeOptions()
    options.binary_location = chromium
    for flag in ["--headless", "--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking",
                 "--disable-component-update", "--disable-sync", "--autoplay-policy=no-user-gesture-required",
                 "--window-size=1280,960", "--user-data-dir=" + profile]:
        options.add_argument(flag)
    if os.geteuid() == 0:
        options.add_argument("--no-sandbox")  # Chromium's sandbox refuses to run as root
    options.set_capability("goog:loggingPrefs", {"browser": "ALL", "performance": "ALL"})
    return webdriver.Chrome(service=Service(driver_program), options=options)


def page_channel(driver, version, channel):
    encoded = driver.execute_script("""
        const samples = audition.audio.buffers[arguments[0]].getChannelData(arguments[1]);
        const bytes = new Uint8Array(samples.buffer, samples.byteOffset, samples.byteLength);
        let text = '';
        for (let i = 0; i < bytes.length; i += 0x8000)
            text += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
        return btoa(text);""", version, channel)
    raw = base64.b64decode(encoded)
    return struct.unpack("<%df" % (len(raw) // 4), raw)


def downloaded(folder):
    """The bytes of the one file downloaded into the folder, once it is whole."""
    for _ in range(100):
        names = [name for name in os.listdir(folder) if not name.endswith(".crdownload")]
        if names:
            with open(os.path.join(folder, names[0]), "rb") as file:
                return file.read()
        time.sleep(0.05)
    return None


def press(driver, key):
    driver.find_element(By.TAG_NAME, "body").send_keys(key)


def clock_read(driver):
    return driver.execute_script("return [audition.position(), performance.now() / 1000, audition.audio.startedAt];")


def clipped_fraction(samples):
    return sum(1 for sample in samples if abs(sample) > 1.0) / len(samples)


def check_refused_length(driver, scratch, page, frames):
    """Audio of another length than the data's is refused, not played."""
    altered = os.path.join(scratch, "altered")
    shutil.copytree(page, altered)
    with open(os.path.join(altered, "audition-data.js"), "r+") as file:
        text = file.read().replace('"frames": %d' % frames, '"frames": %d' % (frames + 1))
        file.seek(0)
        file.write(text)
    loaded = open_page(driver, altered)
    check("decoded to %d frames" % frames in loaded and driver.find_element(By.ID, "play").get_attribute("disabled"),
          "audio of another length is refused: " + loaded)
    check(driver.find_element(By.ID, "status").text.startswith("The audio cannot be played: "), "the page says why it cannot play")


def check_ten_versions(driver, program, scratch, source):
    """Ten versions, levels as rendered, the loudest clipping: slot 10 has the key a, and the
    warning gives the share of samples over full scale and their peak before rounding."""
    page = os.path.join(scratch, "ten")
    os.mkdir(page)
    subprocess.run([program, "audition", source, "--out", page, "--no-match", "--vary", "output=-3:6:1",
                    "--excerpt", "%g:%g" % (EXCERPT_START, EXCERPT_LENGTH)], check=True, stdout=subprocess.DEVNULL)
    data = page_data(page)
    versions, excerpt = data["versions"], data["excerpt"]
    check(open_page(driver, page) == "ready", "the page of ten versions loads")
    check(driver.find_element(By.ID, "keys").text.startswith("Keys: space play/pause, 0 the original, 1-9 and a the versions,"),
          "the keys hint: " + driver.find_element(By.ID, "keys").text)
    press(driver, "a")
    check(driver.execute_script("return audition.audio.audible;") == 10, "a plays the tenth version")

    cards = driver.find_elements(By.CSS_SELECTOR, "#details article")
    for index, version in enumerate(versions):
        warnings = [p.text for p in cards[index].find_elements(By.CLASS_NAME, "warning")]
        if index == 0:
            check(not warnings, "the original does not clip")
            continue
        words = shlex.split(version["command"])
        subprocess.run([program] + words[1:], cwd=scratch, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        samples, channels = read_float_wav(os.path.join(scratch, words[2]))
        start = excerpt["start_frame"] * channels
        played = samples[start:start + excerpt["frames"] * channels]
        fraction, peak = clipped_fraction(played), max(abs(sample) for sample in played)
        if fraction == 0:
            check(not warnings, "%s does not clip: %s" % (version["name"], warnings))
            continue
        expected = "Over full scale after the match gain: %s %% of the samples, up to +%.1f dBFS; the page plays them clipped." % (
            "%.1f" % (100 * fraction) if 100 * fraction >= 0.1 else "%.1g" % (100 * fraction), 20 * math.log10(peak))
        check(warnings == [expected], "%s warns of clipping: %s, not %s" % (version["name"], warnings, expected))
    check(versions[-1]["clipped"] is not None and versions[1]["clipped"] is None, "the loudest clips, the quietest not")


def main():
    program = os.path.abspath(sys.argv[1])
    scratch = tempfile.mkdtemp(prefix="corvane-audition-")
    driver = None

    try:
        source = os.path.join(scratch, HOSTILE_NAME)
        write_float_wav(source, generated_signal())
        state = os.path.join(scratch, "-heavy.state")  # downloaded as heavy.state
        subprocess.run([program, source, os.path.join(scratch, "state-render.wav"), "--set", "drive=9", "--set", "color=S",
                        "--save-state", state], check=True, stdout=subprocess.DEVNULL)

        page = os.path.join(scratch, "page")
        os.mkdir(page)
        subprocess.run([program, "audition", source, "--out", page, "--preset", "Master Glue", "--preset", "Lo-Fi Cassette",
                        "--state", state, "--vary", "drive=0,12", "--set", "oversample=2x",
                        "--excerpt", "%g:%g" % (EXCERPT_START, EXCERPT_LENGTH)], check=True, stdout=subprocess.DEVNULL)

        data = page_data(page)
        versions = data["versions"]
        excerpt = data["excerpt"]
        check(data["bits"] == 24 and data["sample_rate"] == RATE, "a float input is auditioned as 24-bit FLAC at its rate")
        check(len(versions) == 6, "six versions: the original, two presets, a state and a grid of two")
        check(excerpt["start_frame"] == round(EXCERPT_START * RATE) and excerpt["frames"] == round(EXCERPT_LENGTH * RATE),
              "the excerpt asked for")

        driver = start_browser(os.path.join(scratch, "profile"))
        downloads = os.path.join(scratch, "downloads")
        os.mkdir(downloads)
        driver.execute_cdp_cmd("Page.setDownloadBehavior", {"behavior": "allow", "downloadPath": downloads})
        loaded = open_page(driver, page)
        check(loaded == "ready", "the page loads its audio: " + str(loaded))

        # The hostile name is text: no image element, no alert; the override shows as itself.
        check(driver.find_element(By.ID, "input").text == visible(HOSTILE_NAME) and driver.title == "Audition of " + visible(HOSTILE_NAME),
              "the input's name shows as text, the override visibly: " + driver.find_element(By.ID, "input").text)
        check(not driver.find_elements(By.TAG_NAME, "img"), "no element made from the input's name")
        try:
            driver.switch_to.alert
            check(False, "an alert opened")
        except NoAlertPresentException:
            pass

        # Every version decodes to the excerpt, at the input's rate, to the samples written.
        frames, numChannels = excerpt["frames"], data["channels"]
        written = {}
        for index, version in enumerate(versions):
            rate, length = driver.execute_script("const b = audition.audio.buffers[arguments[0]]; return [b.sampleRate, b.length];", index)
            check(rate == RATE and length == frames, "%s decodes to %d frames at %d Hz" % (version["name"], length, rate))
            integers = flac_samples(os.path.join(page, version["audio"]), data["bits"])
            written[index] = integers
            for channel in range(numChannels):
                decoded = page_channel(driver, index, channel)
                expected = [value / 8388608.0 for value in integers[channel::numChannels]]
                check(list(decoded) == expected, "%s, channel %d: the page plays the samples written" % (version["name"], channel))

        # Each version's command renders the whole file; its excerpt, scaled by the match gain, is
        # what the page plays, to the bit.
        cards = driver.find_elements(By.CSS_SELECTOR, "#details article")
        for index, version in enumerate(versions[1:], start=1):
            command = cards[index].find_element(By.TAG_NAME, "code").text
            check(command == visible(version["command"]), "the card shows the version's command")
            words = shlex.split(version["command"])  # as the Copy button copies it
            check(words[0] == "corvane-render", "the command runs the renderer")
            saved = os.path.join(scratch, "saved-%d.state" % index)
            render = subprocess.run([program] + words[1:] + ["--save-state", saved], cwd=scratch, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
            check(render.returncode == 0, "the command of %s runs: %s" % (version["name"], render.stderr.decode()))
            samples, channels = read_float_wav(os.path.join(scratch, words[2]))
            check(len(samples) == SECONDS * RATE * channels, "the command renders the whole file")
            gain = float32(version["gain"])
            start = excerpt["start_frame"] * channels
            expected = [stored(float32(sample * gain), 24) for sample in samples[start:start + frames * channels]]
            check(expected == written[index], "the command of %s renders what the page plays" % version["name"])

            # The card's state is the one the command's render saves.
            for stale in os.listdir(downloads):
                os.remove(os.path.join(downloads, stale))
            cards[index].find_element(By.XPATH, ".//button[text()='Download state']").click()
            check(downloaded(downloads) == open(saved, "rb").read(), "the state of %s is the one its render saves" % version["name"])
            name = os.listdir(downloads)[0]
            check(re.fullmatch(r"[A-Za-z0-9+][A-Za-z0-9.+-]*\.state", name) and not name.endswith(".state.state"),
                  "the state of %s downloads as %s" % (version["name"], name))
        check(os.listdir(downloads) == ["drive-12.state"], "a varied version's state is named by its values")

        # The page says which full paths its commands hold; one scale, with units, for every spectrum.
        paths = driver.find_element(By.ID, "paths").text
        check(visible(source) in paths and state in paths, "the page names the full paths it holds: " + paths)
        scales = [[text.text for text in card.find_elements(By.CSS_SELECTOR, "text")] for card in cards[1:]]
        check(all(scale == scales[0] for scale in scales) and "0 dB" in scales[0] and "1 kHz" in scales[0],
              "every spectrum has the same labelled scale: " + str(scales))
        check(len(cards[0].find_elements(By.XPATH, ".//td[text()='whole file']")) == 1, "the original's card has the whole file's figures")

        # A switch during playback keeps the transport running: the same sources, and the position
        # moves on with the clock.
        press(driver, "0")
        press(driver, " ")
        time.sleep(0.4)
        before = clock_read(driver)
        press(driver, "2")
        time.sleep(0.3)
        after = clock_read(driver)
        check(driver.execute_script("return audition.audio.audible;") == 2, "key 2 makes version 2 audible")
        check(after[2] == before[2], "a switch does not restart the sources")
        drift = (after[0] - before[0]) - (after[1] - before[1])
        check(abs(drift) < 0.010, "the position moves on across a switch (%.4f s off)" % drift)
        check(before[0] > 0.1, "the transport plays")

        # The loop's default is the whole excerpt, to its true end; a loop outside it is refused
        # with a word.
        check(float(driver.find_element(By.ID, "loop-end").get_attribute("value")) == excerpt["frames"] / RATE,
              "the loop ends by default at the excerpt's end")
        driver.find_element(By.ID, "loop").click()
        check(driver.execute_script("return audition.audio.loop.on;"), "the default loop plays")
        driver.execute_script("""const end = document.getElementById("loop-end");
            end.value = "5"; end.dispatchEvent(new Event("change"));""")
        check(not driver.execute_script("return audition.audio.loop.on;") and "No loop" in driver.find_element(By.ID, "loop-note").text,
              "a loop past the end is refused, saying why")
        driver.find_element(By.ID, "loop").click()

        # A loop keeps the playhead inside its region.
        driver.execute_script("""
            for (const [id, value] of [["loop-start", "1"], ["loop-end", "1.5"]]) document.getElementById(id).value = value;
            document.getElementById("loop").click();""")
        positions = []
        for _ in range(12):
            time.sleep(0.1)
            positions.append(driver.execute_script("return audition.position();"))
        check(all(1.0 <= at < 1.5 for at in positions) and max(positions) - min(positions) > 0.2,
              "the loop plays from 1 s to 1.5 s: " + ", ".join("%.2f" % at for at in positions))
        press(driver, " ")

        # The keys work after a click on the seek bar or a choice in a menu.
        driver.find_element(By.ID, "seek").click()
        ActionChains(driver).send_keys("2").perform()
        check(driver.execute_script("return audition.audio.audible;") == 2, "a key works after a click on the seek bar")
        Select(driver.find_element(By.ID, "abx-a")).select_by_index(3)
        ActionChains(driver).send_keys("3").perform()
        check(driver.execute_script("return audition.audio.audible;") == 3, "a key works after a choice in the ABX menu")
        driver.execute_script("document.getElementById('seek').focus();")  # as the Tab key leaves it
        ActionChains(driver).send_keys("4").perform()
        check(driver.execute_script("return audition.audio.audible;") == 4, "a key works with the focus on the seek bar")
        driver.execute_script("document.getElementById('blind').focus();")
        ActionChains(driver).send_keys(" ").perform()
        time.sleep(0.2)
        check(driver.execute_script("return audition.audio.playing && !audition.blind.order;"),
              "space with the focus on a button plays, and does not press the button")
        press(driver, " ")

        check_transport(driver, check, excerpt["frames"] / RATE, RATE)

        # Every order of the versions behind the letters is as likely: each version lands on each
        # letter a sixth of the time (6 standard deviations at 120,000 shuffles are 3 %).
        counts = driver.execute_script("""const n = arguments[0], counts = Array.from({ length: n }, () => new Array(n).fill(0));
            for (let i = 0; i < 120000; ++i) audition.shuffled(n).forEach((version, slot) => ++counts[slot][version]);
            return counts;""", len(versions))
        check(all(abs(count / 20000 - 1) < 0.03 for row in counts for count in row), "the blind shuffle is unbiased: " + str(counts))

        # Blind: neither names nor figures in the page until it is revealed.
        driver.find_element(By.ID, "blind").click()
        html = driver.execute_script("return document.documentElement.outerHTML;")
        for version in versions:
            if version["kind"] != "original":
                check(version["name"] not in html, "blind, the page does not name " + version["name"])
        check(not re.search(r"\d (LUFS|dBTP|LU|dB)\b", html), "blind, the page holds no figure")
        check("original" not in " ".join(b.text for b in driver.find_elements(By.CSS_SELECTOR, "#slots button")),
              "blind, no button names the original")
        heard = {}
        for slot in range(len(versions)):
            letter = "abcdefghijklmnop"[slot]
            press(driver, letter)
            heard[letter.upper()] = driver.execute_script("return audition.audio.audible;")
        check(sorted(heard.values()) == list(range(len(versions))), "the letters reach every version once")

        # ABX between the first two letters: 16 answers, counted, and their chance by guessing.
        driver.find_element(By.ID, "abx-start").click()
        for _ in range(16):
            driver.find_element(By.ID, "abx-is-a").click()
        score = driver.find_element(By.ID, "abx-score").text
        results = json.loads(driver.execute_script("return audition.results();"))
        run = results["abx"][-1]
        correct = sum(1 for trial in run["trials"] if trial["x"] == trial["answer"])
        check(len(run["trials"]) == 16 and run["trials"] == [dict(t, correct=t["x"] == "A") for t in run["trials"]],
              "the results hold the 16 trials")
        check(run["count"] == 16 and run["correct"] == correct and abs(run["probability"] - guessing_probability(correct, 16)) < 1e-12,
              "the score and its probability by guessing")
        check(score.startswith("Trials: 16, correct: %d," % correct), "the page shows the count: " + score)
        check(run["a"] == "A" and run["b"] == "B" and all(entry["version"] is None for entry in results["blind"]),
              "before the reveal, the results name no version")

        # ABX by keys: each button shows when it is heard; shifted, the keys of A and B answer.
        press(driver, "z")
        check("audible" in driver.find_element(By.ID, "abx-play-a").get_attribute("class"), "z plays A, and its button shows it")
        press(driver, "x")
        check("audible" in driver.find_element(By.ID, "abx-play-x").get_attribute("class")
              and "audible" not in driver.find_element(By.ID, "abx-play-a").get_attribute("class"), "x plays X, and its button shows it")
        ActionChains(driver).key_down("\ue008").send_keys("c").key_up("\ue008").perform()  # shift
        run = json.loads(driver.execute_script("return audition.results();"))["abx"][-1]
        check(run["count"] == 17 and run["trials"][-1]["answer"] == "B", "shift c answers X is B")

        # A long run: its probability from the binomial terms, where 2^1029 is past any float.
        driver.execute_script("for (let i = 0; i < 1029 - 17; ++i) document.getElementById('abx-is-a').click();")
        run = json.loads(driver.execute_script("return audition.results();"))["abx"][-1]
        correct = sum(1 for trial in run["trials"] if trial["correct"])
        exact = guessing_probability(correct, 1029)
        check(run["count"] == 1029 and run["probability"] is not None and abs(run["probability"] - exact) <= 1e-9 * exact + 1e-300,
              "the probability of %d of 1029: %s, not %s" % (correct, run["probability"], exact))

        # The reveal shows the mapping the page played.
        driver.find_element(By.ID, "reveal").click()
        for button in driver.find_elements(By.CSS_SELECTOR, "#slots button"):
            letter, name = button.text.split(": ", 1)
            check(versions[heard[letter]]["name"] == name, "letter %s was %s, the reveal says %s" % (letter, versions[heard[letter]]["name"], name))
        results = json.loads(driver.execute_script("return audition.results();"))
        check(results["abx"][-1]["a"] == versions[heard["A"]]["name"], "after the reveal, the results name the versions")

        # Nothing but the page's own files, and no error.
        own, requested = set(os.listdir(page)), set()
        for entry in driver.get_log("performance"):
            message = json.loads(entry["message"])["message"]
            # The browser's own start page loads before ours; what it fetches is not the page's.
            if message["method"] == "Network.requestWillBeSent" and not message["params"].get("documentURL", "").startswith("chrome:"):
                url = message["params"]["request"]["url"]
                local = url.startswith("file://") and os.path.dirname(urllib.parse.unquote(url[7:])) == page
                check(url.startswith("blob:") or (local and os.path.basename(urllib.parse.unquote(url[7:])) in own),
                      "a request for " + url)
                requested.add(os.path.basename(urllib.parse.unquote(url)))
        check(own <= requested, "the requests seen are the page's files: " + ", ".join(sorted(own - requested)))
        for entry in driver.get_log("browser"):
            check(entry["level"] != "SEVERE", "the console says " + entry["message"])

        check_refused_length(driver, scratch, page, excerpt["frames"])
        check_ten_versions(driver, program, scratch, source)
    finally:
        if driver:
            driver.quit()
        shutil.rmtree(scratch, ignore_errors=True)

    if failures:
        sys.exit("%d check(s) failed" % len(failures))
    print("audition page: every check passed")


if __name__ == "__main__":
    main()
