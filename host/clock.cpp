// Machine time (first cut: virtual time only).
#include "host/clock.h"

#include "host/host.h"
#include "host/keyboard_controller.h"
#include "host/pit.h"

namespace {
uint64_t now;
bool pageShownThisRetrace;
uint64_t period() { return 1000000000ull / hostSettings.hz; }
}  // namespace

uint64_t machineNow() { return now; }

void machineAdvanceTo(uint64_t t) {
  while (now < t) {
    uint64_t next = (now / period() + 1) * period();
    if (next > t) next = t;
    uint64_t tick = pitNextTickTime();
    if (tick < next) next = tick;
    audioAdvanceTo(next);
    now = next;
    if (now == tick) pitRunTick();
    if (now % period() == 0) pageShownThisRetrace = false;
    keyboardControllerDeliver();
  }
}

void machineWaitMs(uint32_t ms) { machineAdvanceTo(now + ms * 1000000ull); }
void machineSpendMicroseconds(uint32_t us) { machineAdvanceTo(now + us * 1000ull); }
void machineYield() { machineAdvanceTo(now + 1000000ull); }
uint64_t retraceCount() { return now / period(); }
uint64_t retraceTime(uint64_t number) { return number * period(); }
bool inVerticalRetrace() { return now % period() < period() / 20; }

void machinePageShown() {
  if (pageShownThisRetrace) machineAdvanceTo(retraceTime(retraceCount() + 1));
  pageShownThisRetrace = true;
}
