// SPDX-License-Identifier: GPL-2.0-or-later
// What the machine core announces to the front-ends that watch it (window, audio, capture, key
// script, the web page, the host process). A front-end derives from MachineFrontEnd, overrides
// what it wants to hear and subscribes; the core calls the subscribers in subscription order, on
// the game thread, at the machine time of the event. The core never calls a front-end otherwise.
#pragma once
#include <cstddef>
#include <cstdint>

class MachineFrontEnd {
 public:
  virtual ~MachineFrontEnd() = default;
  // The vertical retrace with this number began: the display now shows the page at the CRTC
  // start address (vgaScanOut gives its picture) until the next retrace.
  virtual void retraceStarted(uint64_t /*number*/) {}
  // The CRTC start address changed: the page at startAddress is the picture from the next retrace.
  virtual void pageShown(uint16_t /*startAddress*/) {}
  // The machine has run on after a page was shown, to the retrace from which that page is the
  // picture (the host's wait after a page ended; machine/clock.h).
  virtual void pageWaitEnded() {}
  // A BIOS mode set (3, 0Dh or 13h), also the text mode of a machine reset.
  virtual void videoModeSet(uint8_t /*mode*/) {}
  // Speaker samples (48000 Hz mono 16-bit), in order, once no later change can alter them;
  // only while the speaker signal is on (speakerSamplesStart, machine/pit.h).
  virtual void samplesReady(const int16_t* /*samples*/, size_t /*count*/) {}
  // A moment to take input from outside (once a retrace, after retraceStarted): queue scan codes
  // with keyboardControllerPush; the machine delivers them as the game's interrupts allow.
  virtual void pumpInput() {}
  // Someone asked the run to end (machineRequestShutdown: window closed, signal, stop retrace):
  // the host process ends it; the others may ignore it.
  virtual void runMustEnd() {}
};

// A front-end subscribed twice is still called once; unsubscribe before it is destroyed. A
// front-end may throw out of an announcement; the others are then not called for that one.
void machineSubscribe(MachineFrontEnd* frontEnd);
void machineUnsubscribe(MachineFrontEnd* frontEnd);

// Core side: tell every subscriber.
void announceRetraceStarted(uint64_t number);
void announcePageShown(uint16_t startAddress);
void announcePageWaitEnded();
void announceVideoModeSet(uint8_t mode);
void announceSamplesReady(const int16_t* samples, size_t count);
void announcePumpInput();
void announceRunMustEnd();
