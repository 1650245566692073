// The audition page: every version runs in sync in one Web Audio graph, and a short gain ramp
// chooses the one heard, so a switch keeps the position and neither gaps nor clicks.
// Text from the data (file names, states) only ever goes into the page as text, never as markup.
"use strict";

(function () {
  const data = window.auditionData;
  const versions = data.versions;
  const duration = data.excerpt.frames / data.sample_rate;
  const rampSeconds = 0.008;
  const startLead = 0.05; // every source starts at the same moment, a little ahead
  const letters = "abcdefghijklmnopqrstuvwxyz";

  const byId = (id) => document.getElementById(id);

  function element(tag, attributes, ...children) {
    const made = document.createElement(tag);
    for (const [name, value] of Object.entries(attributes || {}))
      made.setAttribute(name, value);
    for (const child of children)
      made.append(child); // a string becomes a text node
    return made;
  }

  // At the file's own rate, so that nothing is resampled on its way out.
  function makeContext() {
    try {
      return new AudioContext({ sampleRate: data.sample_rate });
    } catch (error) {
      byId("status").textContent = "This browser cannot play audio at " + data.sample_rate + " Hz: " + error.message;
      throw error;
    }
  }

  const audio = {
    context: makeContext(),
    buffers: [],
    gains: [],
    sources: [],
    playing: false,
    startedAt: 0,    // context time at which the sources started
    startOffset: 0,  // the position they started from
    pausedAt: 0,
    audible: 0,
    loop: { on: false, start: 0, end: duration },
  };

  // Blind: the order of the versions behind the letters, or null when sighted.
  const blind = { order: null, revealed: false };
  const abx = { a: null, b: null, x: null, trials: [], runs: [] };

  // ---- The transport ----

  function contextNow() {
    // The output timestamp moves smoothly between the render quanta that currentTime jumps by.
    const stamp = audio.context.getOutputTimestamp();
    if (stamp.contextTime === undefined || stamp.contextTime === 0)
      return audio.context.currentTime;
    return stamp.contextTime + (performance.now() - stamp.performanceTime) / 1000;
  }

  function position() {
    if (!audio.playing)
      return audio.pausedAt;
    const loop = audio.loop;
    let at = audio.startOffset + Math.max(0, contextNow() - audio.startedAt);
    if (loop.on && at >= loop.end)
      return loop.start + ((at - loop.start) % (loop.end - loop.start));
    return Math.min(at, duration);
  }

  function startSources(from) {
    const loop = audio.loop;
    if (loop.on && (from < loop.start || from >= loop.end))
      from = loop.start;
    const when = audio.context.currentTime + startLead;
    audio.sources = audio.buffers.map((buffer, index) => {
      const source = audio.context.createBufferSource();
      source.buffer = buffer;
      if (loop.on) {
        source.loop = true;
        source.loopStart = loop.start;
        source.loopEnd = loop.end;
      }
      source.connect(audio.gains[index]);
      source.start(when, from);
      return source;
    });
    audio.sources[0].onended = () => {
      if (audio.playing && !audio.loop.on && position() >= duration - 0.01) {
        audio.playing = false;
        audio.pausedAt = 0;
        showTransport();
      }
    };
    audio.startedAt = when;
    audio.startOffset = from;
    audio.playing = true;
  }

  function stopSources() {
    for (const source of audio.sources) {
      source.onended = null;
      source.stop();
    }
    audio.sources = [];
  }

  function play() {
    if (audio.playing || audio.buffers.length !== versions.length)
      return;
    audio.context.resume();
    startSources(audio.pausedAt);
    showTransport();
  }

  function pause() {
    if (!audio.playing)
      return;
    audio.pausedAt = position();
    audio.playing = false;
    stopSources();
    showTransport();
  }

  function seek(to) {
    const at = Math.min(Math.max(0, to), duration - 0.001);
    if (audio.playing) {
      stopSources();
      startSources(at);
    } else {
      audio.pausedAt = at;
    }
    showTransport();
  }

  function hear(index) {
    const now = audio.context.currentTime;
    audio.gains.forEach((gain, other) => {
      gain.gain.cancelScheduledValues(now);
      gain.gain.setValueAtTime(gain.gain.value, now);
      gain.gain.linearRampToValueAtTime(other === index ? 1 : 0, now + rampSeconds);
    });
    audio.audible = index;
  }

  function setLoop() {
    const start = Number(byId("loop-start").value), end = Number(byId("loop-end").value);
    const valid = start >= 0 && end <= duration + 1e-9 && end - start >= 0.1;
    byId("loop-start").setCustomValidity(valid ? "" : "the loop must lie inside the excerpt");
    audio.loop = { on: byId("loop").checked && valid, start: valid ? start : 0, end: valid ? end : duration };
    if (audio.playing) {
      const at = position();
      stopSources();
      startSources(at);
    }
  }

  function clock(seconds) {
    const minutes = Math.floor(seconds / 60);
    return minutes + ":" + (seconds - minutes * 60).toFixed(2).padStart(5, "0");
  }

  function showTransport() {
    const at = position();
    byId("time").textContent = clock(at);
    byId("seek").value = String(at / duration);
    byId("play").textContent = audio.playing ? "Pause" : "Play";
  }

  // ---- The versions on their buttons ----

  // The versions in the order of the buttons: as given, or shuffled when blind.
  function slots() {
    return blind.order || versions.map((_, index) => index);
  }

  function keyOf(slot) {
    if (blind.order)
      return letters[slot];
    return slot < 10 ? String(slot) : letters[slot - 10];
  }

  function slotLabel(slot) {
    const index = slots()[slot];
    if (blind.order)
      return letters[slot].toUpperCase() + (blind.revealed ? ": " + versions[index].name : "");
    return keyOf(slot) + " " + versions[index].name;
  }

  function choose(slot) {
    hear(slots()[slot]);
    showSlots(slot);
  }

  function showSlots(chosen) {
    const buttons = slots().map((index, slot) => {
      const button = element("button", { "data-slot": String(slot), "aria-keyshortcuts": keyOf(slot) }, slotLabel(slot));
      if (slot === chosen)
        button.className = "audible";
      button.addEventListener("click", () => choose(slot));
      return button;
    });
    byId("slots").replaceChildren(...buttons);
    const keys = blind.order ? "letters a to " + letters[versions.length - 1] + " the versions"
                             : "0 the original, 1-9" + (versions.length > 10 ? " and a-" + letters[versions.length - 11] : "") + " the versions";
    byId("keys").textContent = "Keys: space play/pause, " + keys + ", arrows seek 2 s (with shift 10 s).";
    byId("abx-a").replaceChildren(...abxChoices());
    byId("abx-b").replaceChildren(...abxChoices());
    if (versions.length > 1)
      byId("abx-b").value = "1";
  }

  function abxChoices() {
    return slots().map((_, slot) => element("option", { value: String(slot) }, slotLabel(slot)));
  }

  // ---- Blind test and ABX ----

  function shuffled(count) {
    const order = Array.from({ length: count }, (_, index) => index);
    const random = new Uint32Array(count);
    crypto.getRandomValues(random);
    for (let i = count - 1; i > 0; --i) {
      const j = random[i] % (i + 1);
      [order[i], order[j]] = [order[j], order[i]];
    }
    return order;
  }

  function setBlind(on) {
    blind.order = on ? shuffled(versions.length) : null;
    blind.revealed = false;
    abx.a = abx.b = abx.x = null;
    byId("abx-trial").hidden = true;
    byId("blind").hidden = on;
    byId("reveal").hidden = !on;
    byId("sighted").hidden = !on;
    showDetails();
    choose(0);
  }

  function reveal() {
    blind.revealed = true;
    byId("reveal").hidden = true;
    showSlots(slots().indexOf(audio.audible));
    showDetails();
    showScore();
  }

  // The chance of at least `correct` right out of `trials` by guessing.
  function guessingProbability(correct, trials) {
    let sum = 0, ways = 1;
    for (let k = 0; k <= trials; ++k) {
      if (k >= correct)
        sum += ways;
      ways = ways * (trials - k) / (k + 1);
    }
    return sum / Math.pow(2, trials);
  }

  function abxStart() {
    const a = Number(byId("abx-a").value), b = Number(byId("abx-b").value);
    if (a === b) {
      byId("abx-score").textContent = "Choose two different versions for A and B.";
      return;
    }
    abx.a = a;
    abx.b = b;
    abx.trials = [];
    abx.runs.push({ a: slotLabel(a), b: slotLabel(b), aIndex: slots()[a], bIndex: slots()[b], trials: abx.trials });
    nextTrial();
    byId("abx-trial").hidden = false;
    showScore();
  }

  function nextTrial() {
    const random = new Uint8Array(1);
    crypto.getRandomValues(random);
    abx.x = random[0] & 1 ? "B" : "A";
  }

  function abxHear(which) {
    const slot = which === "X" ? (abx.x === "A" ? abx.a : abx.b) : (which === "A" ? abx.a : abx.b);
    hear(slots()[slot]);
    showSlots(which === "X" ? -1 : slot); // X is heard without showing which it is
  }

  function abxAnswer(answer) {
    abx.trials.push({ x: abx.x, answer: answer, correct: abx.x === answer });
    nextTrial();
    abxHear("X");
    showScore();
  }

  function abxResults(run) {
    const correct = run.trials.filter((trial) => trial.correct).length;
    return { count: run.trials.length, correct: correct, probability: guessingProbability(correct, run.trials.length) };
  }

  function showScore() {
    const run = abx.runs[abx.runs.length - 1];
    if (!run)
      return;
    const score = abxResults(run);
    byId("abx-score").textContent = "Trials: " + score.count + ", correct: " + score.correct
      + ", probability of this score or better by guessing: " + score.probability.toPrecision(3);
  }

  function results() {
    const names = !blind.order || blind.revealed;
    const result = {
      program: data.program,
      input: data.input,
      excerpt: data.excerpt,
      matched: data.matched,
      blind: blind.order ? blind.order.map((index, slot) => ({ letter: letters[slot].toUpperCase(), version: names ? versions[index].name : null })) : null,
      abx: abx.runs.map((run) => Object.assign({ a: names ? versions[run.aIndex].name : run.a, b: names ? versions[run.bIndex].name : run.b,
                                                 trials: run.trials }, abxResults(run))),
    };
    return JSON.stringify(result, null, 2);
  }

  function download(name, bytes, type) {
    const link = element("a", { href: URL.createObjectURL(new Blob([bytes], { type: type })), download: name });
    document.body.append(link);
    link.click();
    link.remove();
  }

  // ---- Each version in detail: absent while blind and not revealed ----

  function number(value, unit, signed) {
    if (value === null || value === undefined)
      return "unmeasurable";
    if (value < -199)
      return "-inf " + unit;
    return (signed && value > 0 ? "+" : "") + value.toFixed(1) + " " + unit;
  }

  function figuresTable(version) {
    const rows = [];
    const row = (name, ...cells) => rows.push(element("tr", {}, element("td", {}, name), ...cells.map((cell) => element("td", {}, cell))));
    const excerpt = version.excerpt, render = version.render;
    row("", "excerpt as played", render ? "whole render" : "");
    if (version.gain_db !== undefined)
      row("Match gain", number(version.gain_db, "dB", true), "");
    row("Loudness", number(excerpt.integrated_lufs, "LUFS"), render ? number(render.integrated_lufs, "LUFS") : "");
    row("Loudness range", number(excerpt.range_lu, "LU"), render ? number(render.range_lu, "LU") : "");
    row("True peak", number(excerpt.true_peak_dbtp, "dBTP"), render ? number(render.true_peak_dbtp, "dBTP") : "");
    row("Peak to loudness", number(excerpt.peak_to_loudness_lu, "LU"), render ? number(render.peak_to_loudness_lu, "LU") : "");
    return element("table", {}, ...rows);
  }

  const svgNamespace = "http://www.w3.org/2000/svg";

  function svg(tag, attributes, text) {
    const made = document.createElementNS(svgNamespace, tag);
    for (const [name, value] of Object.entries(attributes))
      made.setAttribute(name, String(value));
    if (text !== undefined)
      made.textContent = text;
    return made;
  }

  // The long-term spectrum of the version minus the original's, 20 Hz to the top, log frequency.
  function spectrumPlot(levels) {
    const width = 300, height = 90, left = 30, bottom = 14;
    const frequencies = data.frequencies;
    const reach = Math.max(1, ...levels.map((level) => Math.ceil(Math.abs(level))));
    const x = (f) => left + (width - left - 4) * Math.log(f / frequencies[0]) / Math.log(frequencies[frequencies.length - 1] / frequencies[0]);
    const y = (level) => 4 + (height - bottom - 8) * (reach - level) / (2 * reach);
    const points = levels.map((level, i) => x(frequencies[i]).toFixed(1) + "," + y(level).toFixed(1)).join(" ");
    const plot = svg("svg", { width: width, height: height, viewBox: "0 0 " + width + " " + height, role: "img",
                              "aria-label": "Spectrum difference against the original" });
    plot.append(svg("rect", { class: "plot-frame", x: left, y: 4, width: width - left - 4, height: height - bottom - 8 }),
                svg("line", { class: "plot-zero", x1: left, x2: width - 4, y1: y(0), y2: y(0) }),
                svg("polyline", { class: "plot-line", points: points }),
                svg("text", { class: "plot-text", x: 2, y: y(reach) + 8 }, "+" + reach + " dB"),
                svg("text", { class: "plot-text", x: 2, y: y(-reach) }, "-" + reach + " dB"));
    for (const [f, label] of [[100, "100"], [1000, "1k"], [10000, "10k"]])
      if (f <= frequencies[frequencies.length - 1])
        plot.append(svg("text", { class: "plot-text", x: x(f) - 6, y: height - 2 }, label));
    return plot;
  }

  function copyCommand(text, button) {
    const done = () => { button.textContent = "Copied"; };
    if (navigator.clipboard && navigator.clipboard.writeText)
      navigator.clipboard.writeText(text).then(done, () => { button.textContent = "Select and copy"; });
    else
      button.textContent = "Select and copy";
  }

  function versionCard(version) {
    const card = element("article", { class: "version" }, element("h3", {}, version.name));
    if (version.parameters) {
      const settings = Object.entries(version.parameters).map(([id, value]) => id + " " + value).join(", ");
      card.append(element("p", { class: "settings" }, settings));
    }
    card.append(figuresTable(version));
    if (version.clipped)
      card.append(element("p", { class: "warning" }, "Peaks over full scale after the match gain: the page's audio clips them."));
    if (version.spectrum_difference) {
      card.append(element("h3", {}, "Spectrum against the original"), spectrumPlot(version.spectrum_difference));
      const command = element("code", {}, version.command);
      const copy = element("button", {}, "Copy command");
      copy.addEventListener("click", () => copyCommand(version.command, copy));
      const state = element("button", {}, "Download state");
      state.addEventListener("click", () => {
        const bytes = Uint8Array.from(atob(version.state), (c) => c.charCodeAt(0));
        download(version.name.replace(/[^A-Za-z0-9.+-]/g, "-") + ".state", bytes, "application/octet-stream");
      });
      card.append(element("p", {}, "The whole file with these settings:"), command, copy, " ", state);
    }
    return card;
  }

  function showDetails() {
    const shown = !blind.order || blind.revealed;
    byId("details").replaceChildren(...(shown ? versions.map(versionCard) : []));
  }

  // ---- Loading ----

  function bytesOf(base64) {
    const text = atob(base64);
    const bytes = new Uint8Array(text.length);
    for (let i = 0; i < text.length; ++i)
      bytes[i] = text.charCodeAt(i);
    return bytes;
  }

  // Each version's FLAC comes as a script (a page from file:// may not fetch files), decoded at
  // the file's own rate, so the samples played are those written.
  function loadVersion(index) {
    return new Promise((resolve, reject) => {
      const script = element("script", { src: versions[index].audio });
      script.onload = () => {
        const flac = bytesOf(window.auditionAudio[index]);
        delete window.auditionAudio[index];
        script.remove();
        audio.context.decodeAudioData(flac.buffer).then((buffer) => {
          if (buffer.length !== data.excerpt.frames || buffer.sampleRate !== data.sample_rate)
            reject(new Error(versions[index].audio + " decoded to " + buffer.length + " frames at " + buffer.sampleRate + " Hz"));
          else
            resolve(buffer);
        }, reject);
      };
      script.onerror = () => reject(new Error("cannot load " + versions[index].audio));
      document.body.append(script);
    });
  }

  function onKey(event) {
    if (event.target instanceof HTMLInputElement || event.target instanceof HTMLSelectElement || event.ctrlKey || event.metaKey || event.altKey)
      return;
    const step = event.shiftKey ? 10 : 2;
    if (event.key === " ") {
      audio.playing ? pause() : play();
    } else if (event.key === "ArrowLeft") {
      seek(position() - step);
    } else if (event.key === "ArrowRight") {
      seek(position() + step);
    } else {
      const slot = slots().findIndex((_, index) => keyOf(index) === event.key.toLowerCase());
      if (slot < 0)
        return;
      choose(slot);
    }
    event.preventDefault();
  }

  function wire() {
    byId("play").addEventListener("click", () => (audio.playing ? pause() : play()));
    byId("seek").addEventListener("input", (event) => seek(Number(event.target.value) * duration));
    for (const id of ["loop", "loop-start", "loop-end"])
      byId(id).addEventListener("change", setLoop);
    byId("blind").addEventListener("click", () => setBlind(true));
    byId("sighted").addEventListener("click", () => setBlind(false));
    byId("reveal").addEventListener("click", reveal);
    byId("download").addEventListener("click", () => download("audition-results.json", results(), "application/json"));
    byId("abx-start").addEventListener("click", abxStart);
    byId("abx-play-a").addEventListener("click", () => abxHear("A"));
    byId("abx-play-b").addEventListener("click", () => abxHear("B"));
    byId("abx-play-x").addEventListener("click", () => abxHear("X"));
    byId("abx-is-a").addEventListener("click", () => abxAnswer("A"));
    byId("abx-is-b").addEventListener("click", () => abxAnswer("B"));
    document.addEventListener("keydown", onKey);
  }

  function start() {
    byId("input").textContent = data.input;
    document.title = "Audition of " + data.input;
    const excerpt = data.excerpt;
    byId("summary").textContent = versions.length - 1 + (versions.length === 2 ? " version" : " versions") + " and the original; " + excerpt.length_s.toFixed(1) + " s from "
      + excerpt.start_s.toFixed(1) + " s (" + excerpt.chosen + ") at " + data.sample_rate + " Hz, " + data.bits + "-bit; "
      + (data.matched ? "each matched to the original's loudness over the excerpt." : "levels as rendered.");
    byId("length").textContent = clock(duration);
    byId("loop-end").value = duration.toFixed(1);
    audio.gains = versions.map((_, index) => {
      const gain = audio.context.createGain();
      gain.gain.value = index === 0 ? 1 : 0;
      gain.connect(audio.context.destination);
      return gain;
    });
    wire();
    showSlots(0);
    showDetails();

    window.audition.ready = Promise.all(versions.map((_, index) => loadVersion(index))).then((buffers) => {
      audio.buffers = buffers;
      byId("play").disabled = false;
      byId("seek").disabled = false;
      byId("status").textContent = "Ready.";
      setInterval(showTransport, 50);
    }, (error) => {
      byId("status").textContent = "The audio cannot be played: " + error.message;
      console.error(error);
      throw error;
    });
  }

  // For scripts driving the page (the tests): its state, read-only by convention.
  window.audition = { audio: audio, position: position, results: results, ready: null };
  start();
})();
