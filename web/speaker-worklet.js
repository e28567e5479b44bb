// SPDX-License-Identifier: GPL-2.0-or-later
// The speaker on the page's audio thread: the samples the game sends (48000 Hz mono, in small
// batches) wait in a queue that keeps the delay short and steady. Playing starts once a small
// cushion has built up; a shortfall is padded with a fading hold of the last sample; a queue that
// stays fuller than needed for a while (the page's clock runs slower than machine time) or grows
// past a hard limit (after a stall of the page) drops its oldest samples.
'use strict';

const SOURCE_RATE = 48000;
const CAPACITY = 1 << 15;            // about 0.7 s
const PRIME = 1200;                  // 25 ms before playing starts (again)
const SLACK = 480;                   // what may stay queued at the emptiest of a window
const WINDOW = 24000;                // samples played between two looks at the emptiest fill
const HARD_MAX = 4800;               // a fill above this (100 ms) drops at once to TARGET
const TARGET = 960;

class SpeakerProcessor extends AudioWorkletProcessor {
  constructor() {
    super();
    this.ring = new Float32Array(CAPACITY);
    this.head = 0;                   // samples written, ever
    this.tail = 0;                   // samples read, ever (fractional while resampling)
    this.primed = false;
    this.last = 0;
    this.windowMin = Infinity;
    this.windowPlayed = 0;
    this.stats = { played: 0, padded: 0, dropped: 0, queued: 0 };
    this.step = SOURCE_RATE / sampleRate;
    this.sinceReport = 0;
    this.port.onmessage = (e) => this.push(e.data);
  }

  queued() { return this.head - Math.floor(this.tail); }

  push(samples) {
    let n = samples.length;
    let from = 0;
    if (n > CAPACITY) { from = n - CAPACITY; n = CAPACITY; }
    for (let i = 0; i < n; ++i) this.ring[(this.head + i) % CAPACITY] = samples[from + i];
    this.head += n;
    if (this.queued() > CAPACITY) this.drop(this.queued() - CAPACITY);
    if (this.queued() > HARD_MAX) this.drop(this.queued() - TARGET);
  }

  drop(count) {
    this.tail += count;
    this.stats.dropped += count;
  }

  process(inputs, outputs) {
    const out = outputs[0][0];
    if (!this.primed && this.queued() >= PRIME) this.primed = true;
    let i = 0;
    if (this.primed) {
      // The queue's samples, read at the output's rate, while more than one is left.
      const ring = this.ring, step = this.step, end = this.head - 1;
      let tail = this.tail, last = this.last;
      for (; i < out.length && Math.floor(tail) < end; ++i) {
        const at = Math.floor(tail);
        const a = ring[at % CAPACITY], b = ring[(at + 1) % CAPACITY];
        last = a + (b - a) * (tail - at);
        out[i] = last;
        tail += step;
      }
      this.tail = tail;
      this.last = last;
      this.stats.played += i;
      if (i < out.length) this.primed = false;
    }
    for (let j = i; j < out.length; ++j) {
      this.last *= 0.995;
      out[j] = this.last;
    }
    this.stats.padded += out.length - i;
    this.watchFill(out.length);
    return true;
  }

  // Over each window, whatever never left the queue is delay that is not needed: it is dropped.
  watchFill(count) {
    this.windowMin = Math.min(this.windowMin, this.queued());
    this.windowPlayed += count;
    if (this.windowPlayed >= WINDOW) {
      if (this.primed && this.windowMin > SLACK + TARGET) this.drop(this.windowMin - TARGET);
      this.windowMin = Infinity;
      this.windowPlayed = 0;
    }
    this.sinceReport += count;
    if (this.sinceReport >= 12000) {
      this.sinceReport = 0;
      this.stats.queued = this.queued();
      this.port.postMessage(Object.assign({}, this.stats));
    }
  }
}

registerProcessor('tcgame-speaker', SpeakerProcessor);
