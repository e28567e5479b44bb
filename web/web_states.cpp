// SPDX-License-Identifier: GPL-2.0-or-later
// The browser's side of save states (web/tcgame-states.js is the page's): the host's keys the page
// takes (F5, F9, Backspace, 0 to 9, a controller's left shoulder button), handed to the host once a
// retrace; the newest moment of play as a save-state file, which the page keeps when it is hidden
// so that a reload goes on from there; and the key bindings' host-key hooks, which the browser
// build, without SDL's bindings, provides here.
#include <emscripten.h>

#include <vector>

#include "desktop/bindings.h"
#include "host/save_states.h"
#include "machine/machine_events.h"

namespace {

void (*hostActionHandler)(HostAction action, bool down) = nullptr;

// Bytes of host actions: the action, with bit 7 set for a release.
EM_JS(int, webTakeHostKeys, (uint8_t* out, int capacity), {
  return Module.tcgameStates ? Module.tcgameStates.takeHostKeys(HEAPU8.subarray(out, out + capacity)) : 0;
});

class PageHostKeys : public MachineFrontEnd {
 public:
  PageHostKeys() {
    machineSubscribe(this);
    saveStatesSetPictures(false);  // the page keeps a picture of its canvas beside each slot
  }
  void pumpInput() override {
    uint8_t bytes[64];
    const int n = webTakeHostKeys(bytes, sizeof bytes);
    for (int i = 0; i < n; ++i) {
      const int action = bytes[i] & 0x7F;
      if (action < kHostActions && hostActionHandler != nullptr)
        hostActionHandler(static_cast<HostAction>(action), (bytes[i] & 0x80) == 0);
    }
  }
};

PageHostKeys pageHostKeys;
std::vector<uint8_t> resumeFile;

}  // namespace

void bindingsSetHostActionHandler(void (*handler)(HostAction action, bool down)) { hostActionHandler = handler; }
// The page lets every key go when it loses the keyboard and sends each press as it comes.
void bindingsResendHeld() {}

extern "C" {
// The resume state: its size (0 when the run is not in play), then its bytes.
EMSCRIPTEN_KEEPALIVE uint32_t tcgame_resume_state() {
  if (!saveStatesResumeFile(resumeFile)) resumeFile.clear();
  return static_cast<uint32_t>(resumeFile.size());
}
EMSCRIPTEN_KEEPALIVE const uint8_t* tcgame_resume_state_data() { return resumeFile.data(); }
}  // extern "C"
