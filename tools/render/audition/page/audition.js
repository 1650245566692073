// The audition page: every version runs in sync in one Web Audio graph, and a short gain ramp
// chooses the one heard, so a switch keeps the position and neither gaps nor clicks.
// Text from the data (file names, states) only ever goes into the page as text, never as markup.
"use strict";

(function () {
  const data = window.auditionData;
  const versions = data.versions;
  const duration = data.excerpt.frames / data.sample_rate;
  const rampSeconds = 0.008; // every switch, start, stop, seek and loop wrap fades over this
  // The audio thread takes in a change a little after `currentTime`: a fade that starts late must
  // still end before its sources stop, and they before the next start.
  const stopAfter = 2 * rampSeconds;
  const startLead = 0.02;    // every source starts at the same moment, a little ahead
  const wrapsAhead = 2;      // seconds of loop wraps whose fades are scheduled in advance
  const shortestLoop = 0.1;
  const letters = "abcdefghijklmnopqrstuvwxyz";
  // Never a version's key (those stop at p); shifted, the keys of A and B answer.
  const abxKeys = { A: "z", X: "x", B: "c" };

  const byId = (id) => document.getElementById(id);

  function element(tag, attributes, ...children) {
    const made = document.createElement(tag);
    for (const [name, value] of Object.entries(attributes || {}))
      made.setAttribute(name, value);
    for (const child of children)
      made.append(child); // a string becomes a text node
    return made;
  }

  // Characters that reorder or hide the text around them (a name ending "\u202Evaw.exe") are shown
  // as their code points.
  function visible(text) {
    return String(text).replace(/[\u061c\u200b-\u200f\u202a-\u202e\u2060-\u2069\ufeff]/g,
                                (c) => "<U+" + c.charCodeAt(0).toString(16).toUpperCase().padStart(4, "0") + ">");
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
    output: null,    // the fader every version passes, for starts, stops and loop wraps
    sources: [],
    playing: false,
    startedAt: 0,    // context time at which the sources started
    startOffset: 0,  // the position they started from
    pausedAt: 0,
    audible: 0,
    nextWrap: 0,     // context time of the next loop wrap without its fade scheduled
    loop: { on: false, start: 0, end: duration },
  };

  // Blind: the order of the versions behind the letters, or null when sighted.
  const blind = { order: null, revealed: false };
  const abx = { a: null, b: null, x: null, heard: null, trials: [], runs: [] };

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

  // Holds a gain at its value now, so that a new ramp starts from there.
  function holdAt(param, now) {
    param.cancelScheduledValues(now);
    param.setValueAtTime(param.value, now);
  }

  // The fader falls to silence just before a loop wraps and rises just after it.
  function scheduleWraps() {
    const loop = audio.loop, fader = audio.output.gain;
    if (!audio.playing || !loop.on)
      return;
    for (; audio.nextWrap < audio.context.currentTime + wrapsAhead; audio.nextWrap += loop.end - loop.start) {
      fader.setValueAtTime(1, audio.nextWrap - rampSeconds);
      fader.linearRampToValueAtTime(0, audio.nextWrap);
      fader.linearRampToValueAtTime(1, audio.nextWrap + rampSeconds);
    }
  }

  function startSources(from) {
    const loop = audio.loop, fader = audio.output.gain;
    if (loop.on && (from < loop.start || from >= loop.end))
      from = loop.start;
    audio.sources = audio.buffers.map((buffer, index) => {
      const source = audio.context.createBufferSource();
      source.buffer = buffer;
      if (loop.on) {
        source.loop = true;
        source.loopStart = loop.start;
        source.loopEnd = loop.end;
      }
      source.connect(audio.gains[index]);
      return source;
    });
    // Read last, so that the lead is not spent making the sources.
    const when = audio.context.currentTime + startLead;
    for (const source of audio.sources)
      source.start(when, from);
    // A fade out just scheduled by a stop ends before `when` and stays.
    fader.cancelScheduledValues(when);
    fader.setValueAtTime(0, when);
    fader.linearRampToValueAtTime(1, when + rampSeconds);
    const end = when + duration - from;
    if (!loop.on && end - rampSeconds > when + rampSeconds) {
      fader.setValueAtTime(1, end - rampSeconds);
      fader.linearRampToValueAtTime(0, end);
    }
    // At the end the sources stop by themselves, whatever the clock shows by then (it lags by the
    // output latency): the transport stops and rewinds.
    audio.sources[0].onended = () => {
      audio.sources = [];
      audio.playing = false;
      audio.pausedAt = 0;
      showTransport();
    };
    audio.startedAt = when;
    audio.startOffset = from;
    audio.playing = true;
    audio.nextWrap = when + loop.end - from;
    scheduleWraps();
  }

  // Fades out and stops the sources once silent.
  function stopSources() {
    const now = audio.context.currentTime, fader = audio.output.gain;
    holdAt(fader, now);
    fader.linearRampToValueAtTime(0, now + rampSeconds);
    for (const source of audio.sources) {
      source.onended = null;
      source.stop(now + stopAfter);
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
      holdAt(gain.gain, now);
      gain.gain.linearRampToValueAtTime(other === index ? 1 : 0, now + rampSeconds);
    });
    audio.audible = index;
  }

  function seconds(value) {
    return value.toFixed(3).replace(/\.?0+$/, "") + " s";
  }

  function setLoop() {
    const start = Number(byId("loop-start").value), end = Number(byId("loop-end").value);
    const valid = start >= 0 && end <= duration && end - start >= shortestLoop;
    const wanted = byId("loop").checked;
    byId("loop-note").textContent = wanted && !valid
      ? "No loop: it must lie between 0 and " + seconds(duration) + " and last at least " + seconds(shortestLoop) + "." : "";
    audio.loop = { on: wanted && valid, start: valid ? start : 0, end: valid ? end : duration };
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
    scheduleWraps();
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
      return letters[slot].toUpperCase() + (blind.revealed ? ": " + visible(versions[index].name) : "");
    return keyOf(slot) + " " + visible(versions[index].name);
  }

  function choose(slot) {
    abx.heard = null;
    hear(slots()[slot]);
    showSlots(slot);
  }

  // "1", "1-9", "1-9 and a", "1-9 and a-f": the keys from slot `first` to the last.
  function keyRange(first) {
    const last = versions.length - 1;
    const span = (from, to) => keyOf(from) + (to > from ? "-" + keyOf(to) : "");
    if (blind.order || last < 10)
      return span(first, last);
    return span(first, 9) + " and " + span(10, last);
  }

  function keysHint() {
    const count = versions.length - 1;
    const chosen = blind.order ? "letters " + keyRange(0) + " the versions"
                               : "0 the original, " + keyRange(1) + (count === 1 ? " the version" : " the versions");
    const abxHint = abx.a === null ? "" : "; ABX: " + abxKeys.A + " A, " + abxKeys.B + " B, " + abxKeys.X + " X, with shift "
                                        + abxKeys.A + " or " + abxKeys.B + " to answer X is A or B";
    return "Keys: space play/pause, " + chosen + ", arrows seek 2 s (with shift 10 s)" + abxHint + ".";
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
    byId("keys").textContent = keysHint();
    for (const which of ["A", "B", "X"])
      byId("abx-play-" + which.toLowerCase()).classList.toggle("audible", abx.heard === which);
  }

  function showAbxChoices() {
    const choices = () => slots().map((_, slot) => element("option", { value: String(slot) }, slotLabel(slot)));
    byId("abx-a").replaceChildren(...choices());
    byId("abx-b").replaceChildren(...choices());
    if (versions.length > 1)
      byId("abx-b").value = "1";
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
    showAbxChoices();
    choose(0);
  }

  function reveal() {
    blind.revealed = true;
    byId("reveal").hidden = true;
    showSlots(slots().indexOf(audio.audible));
    showAbxChoices();
    showDetails();
    showScore();
  }

  // The chance of at least `correct` right out of `trials` by guessing: the binomial terms in logs,
  // as 2^trials and the ways to choose pass any float from about a thousand trials on.
  function guessingProbability(correct, trials) {
    let logWays = 0, sum = 0;
    const logHalf = trials * Math.log(0.5);
    for (let k = 0; k <= trials; ++k) {
      if (k >= correct)
        sum += Math.exp(logWays + logHalf);
      logWays += Math.log((trials - k) / (k + 1));
    }
    return Math.min(1, sum);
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
    abxHear("X");
    showScore();
  }

  function nextTrial() {
    const random = new Uint8Array(1);
    crypto.getRandomValues(random);
    abx.x = random[0] & 1 ? "B" : "A";
  }

  function abxHear(which) {
    if (abx.a === null)
      return;
    const slot = which === "X" ? (abx.x === "A" ? abx.a : abx.b) : (which === "A" ? abx.a : abx.b);
    hear(slots()[slot]);
    abx.heard = which;
    showSlots(which === "X" ? -1 : slot); // X is heard without showing which it is
  }

  function abxAnswer(answer) {
    if (abx.a === null)
      return;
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

  // A file name from a version's name: "heavy.state" stays itself, "drive=3 color=R" becomes
  // "drive-3-color-R.state"; never a leading dash or dot.
  function stateFileName(name) {
    const stem = name.replace(/\.state$/i, "").replace(/[^A-Za-z0-9.+-]+/g, "-").replace(/^[-.]+|-+$/g, "");
    return (stem || "version") + ".state";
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
    const excerpt = version.excerpt, whole = version.render;
    row("", "excerpt as played", version.kind === "original" ? "whole file" : "whole render");
    if (version.gain_db !== undefined)
      row("Match gain", number(version.gain_db, "dB", true), "");
    row("Loudness", number(excerpt.integrated_lufs, "LUFS"), number(whole.integrated_lufs, "LUFS"));
    row("Loudness range", number(excerpt.range_lu, "LU"), number(whole.range_lu, "LU"));
    row("True peak", number(excerpt.true_peak_dbtp, "dBTP"), number(whole.true_peak_dbtp, "dBTP"));
    row("Peak to loudness", number(excerpt.peak_to_loudness_lu, "LU"), number(whole.peak_to_loudness_lu, "LU"));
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

  // One scale for every card, from the largest difference above 30 Hz (the lowest bins hold little
  // energy and swing widely), in steps a reader compares at a glance, at most 12 dB, so that a
  // preset that darkens the top by 40 dB leaves the others readable; beyond it a line is clipped.
  const spectrumReach = (() => {
    let largest = 0;
    for (const version of versions)
      (version.spectrum_difference || []).forEach((level, i) => {
        if (data.frequencies[i] >= 30)
          largest = Math.max(largest, Math.abs(level));
      });
    return [1, 2, 3, 6, 12].find((step) => step >= largest) || 12;
  })();

  // The long-term spectrum of the version minus the original's, 20 Hz to the top, log frequency.
  function spectrumPlot(levels) {
    const width = 330, height = 110, left = 44, bottom = 16, top = 6;
    const frequencies = data.frequencies, reach = spectrumReach;
    const x = (f) => left + (width - left - 6) * Math.log(f / frequencies[0]) / Math.log(frequencies[frequencies.length - 1] / frequencies[0]);
    const y = (level) => top + (height - bottom - top) * (reach - Math.max(-reach, Math.min(reach, level))) / (2 * reach);
    const points = levels.map((level, i) => x(frequencies[i]).toFixed(1) + "," + y(level).toFixed(1)).join(" ");
    const plot = svg("svg", { width: width, height: height, viewBox: "0 0 " + width + " " + height, role: "img",
                              "aria-label": "Spectrum difference against the original, ±" + reach + " dB" });
    plot.append(svg("rect", { class: "plot-frame", x: left, y: top, width: width - left - 6, height: height - bottom - top }),
                svg("line", { class: "plot-zero", x1: left, x2: width - 6, y1: y(0), y2: y(0) }),
                svg("polyline", { class: "plot-line", points: points }));
    for (const level of [reach, 0, -reach])
      plot.append(svg("text", { class: "plot-text", x: left - 4, y: y(level) + 4, "text-anchor": "end" }, (level > 0 ? "+" : "") + level + " dB"));
    for (const [f, label] of [[100, "100 Hz"], [1000, "1 kHz"], [10000, "10 kHz"]])
      if (f <= frequencies[frequencies.length - 1])
        plot.append(svg("text", { class: "plot-text", x: x(f), y: height - 3, "text-anchor": "middle" }, label));
    return plot;
  }

  function copyCommand(text, button) {
    const done = () => { button.textContent = "Copied"; };
    if (navigator.clipboard && navigator.clipboard.writeText)
      navigator.clipboard.writeText(text).then(done, () => { button.textContent = "Select and copy"; });
    else
      button.textContent = "Select and copy";
  }

  // As the plug-in's window shows them: "Drive 4.00 dB", "Color R".
  function settingsText(parameters) {
    return data.parameters.map(({ id, name, unit }) => name + " " + parameters[id] + unit).join(", ");
  }

  function clipWarning(clip) {
    const percent = 100 * clip.fraction;
    return "Over full scale after the match gain: " + (percent >= 0.1 ? percent.toFixed(1) : percent.toPrecision(1)) + " % of the samples, up to "
      + number(clip.peak_dbfs, "dBFS", true) + "; the page plays them clipped.";
  }

  function versionCard(version) {
    const card = element("article", { class: "version" }, element("h3", {}, visible(version.name)));
    if (version.parameters)
      card.append(element("p", { class: "settings" }, settingsText(version.parameters)));
    card.append(figuresTable(version));
    if (version.clipped)
      card.append(element("p", { class: "warning" }, clipWarning(version.clipped)));
    if (version.spectrum_difference) {
      card.append(element("h3", {}, "Spectrum against the original"), spectrumPlot(version.spectrum_difference));
      const command = element("code", {}, visible(version.command));
      const copy = element("button", {}, "Copy command");
      copy.addEventListener("click", () => copyCommand(version.command, copy));
      const state = element("button", {}, "Download state");
      state.addEventListener("click", () => {
        const bytes = Uint8Array.from(atob(version.state), (c) => c.charCodeAt(0));
        download(stateFileName(version.name), bytes, "application/octet-stream");
      });
      card.append(element("p", {}, "The whole file with these settings:"), command, copy, " ", state);
    }
    return card;
  }

  function showDetails() {
    const shown = !blind.order || blind.revealed;
    byId("details").replaceChildren(...(shown ? versions.map(versionCard) : []));
    byId("paths").textContent = shown && data.paths.length > 0
      ? "The commands name " + data.paths.map(visible).join(" and ") + " by their full paths on the computer that made this page: "
        + "mind them before you share it." : "";
  }

  // ---- Loading ----

  function bytesOf(base64) {
    if (Uint8Array.fromBase64) // without a string of the bytes between
      return Uint8Array.fromBase64(base64);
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
            reject(new Error(versions[index].audio + " decoded to " + buffer.length + " frames at " + buffer.sampleRate + " Hz, not "
                             + data.excerpt.frames + " at " + data.sample_rate));
          else
            resolve(buffer);
        }, reject);
      };
      script.onerror = () => reject(new Error("cannot load " + versions[index].audio));
      document.body.append(script);
    });
  }

  // One after another, so that only one version's text and bytes are held besides the decoded audio.
  async function loadAll() {
    const buffers = [];
    for (let index = 0; index < versions.length; ++index) {
      byId("status").textContent = "Loading the audio: " + index + " of " + versions.length + " versions…";
      buffers.push(await loadVersion(index));
    }
    return buffers;
  }

  // The keys work wherever the focus is (a seek bar or menu just used, a button reached by Tab)
  // but in a field being typed into; what they do replaces what the control would do.
  function onKey(event) {
    const typing = event.target instanceof HTMLInputElement && event.target.type === "number";
    if (typing || event.ctrlKey || event.metaKey || event.altKey)
      return;
    const step = event.shiftKey ? 10 : 2;
    const key = event.key.toLowerCase();
    if (event.key === " ") {
      audio.playing ? pause() : play();
    } else if (event.key === "ArrowLeft") {
      seek(position() - step);
    } else if (event.key === "ArrowRight") {
      seek(position() + step);
    } else if (abx.a !== null && (key === abxKeys.A || key === abxKeys.B) && event.shiftKey) {
      abxAnswer(key === abxKeys.A ? "A" : "B");
    } else if (abx.a !== null && Object.values(abxKeys).includes(key)) {
      abxHear(Object.keys(abxKeys).find((which) => abxKeys[which] === key));
    } else {
      const slot = slots().findIndex((_, index) => keyOf(index) === key);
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
    for (const which of ["A", "B", "X"]) {
      const button = byId("abx-play-" + which.toLowerCase());
      button.textContent = which + " (" + abxKeys[which] + ")";
      button.setAttribute("aria-keyshortcuts", abxKeys[which]);
      button.addEventListener("click", () => abxHear(which));
    }
    for (const which of ["A", "B"]) {
      const button = byId("abx-is-" + which.toLowerCase());
      button.textContent = "X is " + which + " (shift " + abxKeys[which] + ")";
      button.setAttribute("aria-keyshortcuts", "Shift+" + abxKeys[which]);
      button.addEventListener("click", () => abxAnswer(which));
    }
    document.addEventListener("keydown", onKey);
  }

  function start() {
    byId("input").textContent = visible(data.input);
    document.title = "Audition of " + visible(data.input);
    const excerpt = data.excerpt;
    byId("summary").textContent = versions.length - 1 + (versions.length === 2 ? " version" : " versions") + " and the original; "
      + seconds(excerpt.length_s) + " from " + seconds(excerpt.start_s) + " (" + excerpt.chosen + ") at " + data.sample_rate + " Hz, "
      + data.bits + "-bit; " + (data.matched ? "each matched to the original's loudness over the excerpt." : "levels as rendered.");
    byId("length").textContent = clock(duration);
    byId("loop-end").value = String(duration);
    byId("loop-end").max = byId("loop-start").max = String(duration);
    audio.output = audio.context.createGain();
    audio.output.gain.value = 0;
    audio.output.connect(audio.context.destination);
    audio.gains = versions.map((_, index) => {
      const gain = audio.context.createGain();
      gain.gain.value = index === 0 ? 1 : 0;
      gain.connect(audio.output);
      return gain;
    });
    wire();
    showSlots(0);
    showAbxChoices();
    showDetails();

    window.audition.ready = loadAll().then((buffers) => {
      audio.buffers = buffers;
      byId("play").disabled = false;
      byId("seek").disabled = false;
      byId("status").textContent = "Ready: space plays.";
      setInterval(showTransport, 50);
    }, (error) => {
      byId("status").textContent = "The audio cannot be played: " + error.message;
      console.error(error);
      throw error;
    });
  }

  // For scripts driving the page (the tests): its state, read-only by convention.
  window.audition = { audio: audio, blind: blind, position: position, results: results, shuffled: shuffled, ready: null };
  start();
})();
