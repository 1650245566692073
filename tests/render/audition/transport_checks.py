"""The audition page's transport as heard: what its graph sends out, recorded in the page.

The versions' audio is replaced by signals that show what happens to it: a slow rise, whose value
is the position it plays (so a jump is a click, and the value tells where the sources play), or
one version at full scale and the others silent (so the output is the switch's gain ramp).
Chromium's clock runs with its real output latency (headless, 32 ms), as the end check must.
"""

import time

from selenium.webdriver.common.action_chains import ActionChains

# Installs a recorder on the page's output (every version passes it) and fills each version with
# a signal of the given kind.
SETUP = """
const a = audition.audio, kind = arguments[0];
if (!window.tap) {
  const node = a.context.createScriptProcessor(1024, 1, 1);
  window.tap = { chunks: [], on: false };
  node.onaudioprocess = (e) => {
    if (window.tap.on) window.tap.chunks.push([e.playbackTime, Array.from(e.inputBuffer.getChannelData(0), (v) => Math.round(v * 1e6) / 1e6)]);
  };
  a.output.connect(node);
  node.connect(a.context.destination);
}
a.buffers = a.buffers.map((old, index) => {
  const made = new AudioBuffer({ length: old.length, sampleRate: old.sampleRate, numberOfChannels: old.numberOfChannels });
  for (let channel = 0; channel < made.numberOfChannels; ++channel) {
    const samples = made.getChannelData(channel);
    for (let i = 0; i < samples.length; ++i)
      samples[i] = kind === "rise" ? 0.25 + 0.5 * i / samples.length : (index === 0 ? 1 : 0);
  }
  return made;
});
"""

RECORD = "window.tap.chunks = []; window.tap.on = true;"
STOP = "window.tap.on = false; return window.tap.chunks;"

# A fade of 8 ms at 44.1 kHz moves a value under 0.75 by at most 0.0022 a sample; the rise by
# 3.3e-6; a click by 0.25 or more.
LARGEST_STEP = 0.02


class Recording(list):
    """The samples recorded, and the runs of them without a block the recorder missed (a busy
    page): no step is measured across such a gap."""

    def __init__(self, chunks, rate):
        super().__init__(sample for _, samples in chunks for sample in samples)
        self.runs, run, run_end = [], [], None
        for start, samples in chunks:
            if run_end is not None and abs(start - run_end) > 0.5 / rate:
                self.runs.append(run)
                run = []
            run.extend(samples)
            run_end = start + len(samples) / rate
        self.runs.append(run)


def largest_step(recording):
    return max((abs(b - a) for run in recording.runs for a, b in zip(run, run[1:])), default=0.0)


def positions_heard(samples, duration):
    """Where the sources played while at full gain: a fade, whose steps are larger, is left out."""
    steady = [b for a, b, c in zip(samples, samples[1:], samples[2:]) if b > 0.26 and abs(b - a) < 1e-4 and abs(c - b) < 1e-4]
    return [(value - 0.25) / 0.5 * duration for value in steady]


def extent(positions):
    return "%.3f to %.3f s" % (min(positions), max(positions)) if positions else "nothing at full gain"


def longest_silence(samples):
    """The longest run of silence between the first sound and the last."""
    runs = "".join("0" if abs(value) < 1e-4 else "1" for value in samples).strip("0").split("1")
    return max(len(run) for run in runs)


def press(driver, *keys):
    for key in keys:
        ActionChains(driver).send_keys(key).perform()
        time.sleep(0.05)


def state(driver):
    return driver.execute_script("return [audition.audio.playing, audition.position(), document.getElementById('play').textContent];")


def record(driver, actions, rate):
    driver.execute_script(RECORD)
    actions()
    return Recording(driver.execute_script(STOP), rate)


def set_loop(driver, start, end, on):
    driver.execute_script("""
        document.getElementById("loop-start").value = arguments[0];
        document.getElementById("loop-end").value = arguments[1];
        document.getElementById("loop-start").dispatchEvent(new Event("change", { bubbles: true }));
        if (document.getElementById("loop").checked !== arguments[2]) document.getElementById("loop").click();""", str(start), str(end), on)


def settled(check, phase):
    """Runs a phase of checks again if it fails once: on a loaded machine the page's thread can
    miss its moment by more than the start lead, and what is always wrong fails twice."""
    results = phase()
    if not all(ok for ok, _ in results):
        results = phase()
    for ok, message in results:
        check(ok, message)


def to_position(driver, keys):
    press(driver, "\ue012", "\ue012", *keys)  # arrow left twice: at 0; then each arrow right 2 s on


def check_transport(driver, check, duration, rate):
    """Starts paused, sighted."""
    driver.execute_script(SETUP, "rise")
    set_loop(driver, 0, duration, False)

    # A start, a seek and a pause each fade, and the seek moves the audio itself.
    def play_seek_pause():
        to_position(driver, [])
        def actions():
            press(driver, " ")
            time.sleep(0.5)
            press(driver, "\ue014")
            time.sleep(0.4)
            press(driver, " ")
            time.sleep(0.2)
        heard = record(driver, actions, rate)
        positions = positions_heard(heard, duration)
        silent = longest_silence(heard) / rate
        return [(len(heard) > 0.8 * rate and largest_step(heard) < LARGEST_STEP,
                 "start, seek and pause fade, no click: largest step %.4f in %d samples" % (largest_step(heard), len(heard))),
                (positions and min(positions) < 0.1 and max(positions) > 2.3, "the seek moves what plays: " + extent(positions)),
                (silent < 0.03, "a seek is silent for %.1f ms, not the 50 ms of a restart" % (1000 * silent))]
    settled(check, play_seek_pause)

    # Played to the end with loop off, the transport stops and rewinds, without a click; one press
    # of space then plays from the start. The clock lags the output by its latency, so the end
    # is told by the sources, not by the clock.
    def to_the_end():
        to_position(driver, ["\ue014"])
        heard = record(driver, lambda: (press(driver, " "), time.sleep(duration - 2.0 + 0.6)), rate)
        latency = driver.execute_script("return audition.audio.context.outputLatency;")
        playing, at, label = state(driver)
        press(driver, " ")
        time.sleep(0.3)
        again = state(driver)
        press(driver, " ")
        return [(not playing and at == 0 and label == "Play",
                 "at the end the transport stops and rewinds (output latency %.3f s): %s" % (latency, (playing, at, label))),
                (largest_step(heard) < LARGEST_STEP, "the end fades out: largest step %.4f" % largest_step(heard)),
                (again[0] and 0 < again[1] < 0.5, "one press after the end plays from the start: %s" % again[:2])]
    settled(check, to_the_end)

    # Busy when the end passes (the page cannot run the end's event), the position stays at the end.
    to_position(driver, ["\ue014", " "])
    furthest = driver.execute_script("""const until = performance.now() + 1000 * arguments[0]; let furthest = 0;
        while (performance.now() < until) furthest = Math.max(furthest, audition.position());
        return furthest;""", duration - 2.0 + 0.5)
    check(furthest <= duration, "the position never passes the end: %.4f of %.4f s" % (furthest, duration))
    time.sleep(0.3)

    # A loop wraps with a fade and plays inside its region; started from past its end, it starts
    # at its start.
    def loop_a_while():
        to_position(driver, ["\ue014"])
        set_loop(driver, 1.0, 1.3, True)
        heard = record(driver, lambda: (press(driver, " "), time.sleep(1.2), press(driver, " "), time.sleep(0.2)), rate)
        set_loop(driver, 0, duration, False)
        positions = positions_heard(heard, duration)
        return [(positions and 0.99 <= min(positions) and max(positions) <= 1.31 and max(positions) - min(positions) > 0.25,
                 "a loop started past its end plays 1 s to 1.3 s: " + extent(positions)),
                (largest_step(heard) < LARGEST_STEP, "the loop wraps without a click: largest step %.4f" % largest_step(heard))]
    settled(check, loop_a_while)

    # A switch ramps over 8 ms: long enough not to click, short enough to compare.
    driver.execute_script(SETUP, "one")
    def switch():
        press(driver, "0", " ")
        time.sleep(0.3)
        heard = record(driver, lambda: (press(driver, "2"), time.sleep(0.3)), rate)
        press(driver, " ", "0")
        ramp = sum(1 for value in heard if 0.01 < value < 0.99) / rate
        return [(0.004 < ramp < 0.016 and heard[-1] == 0, "a switch ramps over %.1f ms" % (1000 * ramp))]
    settled(check, switch)
