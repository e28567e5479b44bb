// The run around the machine, retrace by retrace: what the host does at the start of every
// retrace (present the shown picture, write captures, deliver key-script events, stop at
// TCGAME_STOP_AT) and the orderly shutdown. The clock (host/clock.cpp) calls these.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "host/key_script.h"

// The start of retrace number: scan-out and presentation, capture, input, key script, stop.
void sessionRetraceStart(uint64_t number);
// Ends the run through the shutdown handler (window closed, signal, TCGAME_STOP_AT); once only.
void sessionShutdown();

// Configuration, set by hostStart (and by tests).
void sessionSetKeyScript(std::vector<KeyEvent> events);
// Retraces at which a capture is written (empty list with captures on: every retrace).
void sessionSetCapture(const std::string& dir, std::vector<uint64_t> retraces);
void sessionReset();

// Writes the picture the display shows now as a 320x200 PNG; false when it cannot be written.
bool sessionWriteShownPicture(const std::string& path);
