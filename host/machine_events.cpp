// The subscribers of the machine's announcements. A subscriber may unsubscribe (or subscribe
// another) while it is being called; the change holds from the next announcement.
#include "host/machine_events.h"

#include <algorithm>
#include <vector>

namespace {

std::vector<MachineFrontEnd*>& subscribers() {
  static std::vector<MachineFrontEnd*> list;
  return list;
}

template <typename Call>
void announce(Call call) {
  const std::vector<MachineFrontEnd*> now = subscribers();  // a copy: callees may change the list
  for (MachineFrontEnd* f : now) {
    const std::vector<MachineFrontEnd*>& live = subscribers();
    if (std::find(live.begin(), live.end(), f) != live.end()) call(f);
  }
}

}  // namespace

void machineSubscribe(MachineFrontEnd* frontEnd) {
  std::vector<MachineFrontEnd*>& list = subscribers();
  if (frontEnd != nullptr && std::find(list.begin(), list.end(), frontEnd) == list.end()) list.push_back(frontEnd);
}

void machineUnsubscribe(MachineFrontEnd* frontEnd) {
  std::vector<MachineFrontEnd*>& list = subscribers();
  list.erase(std::remove(list.begin(), list.end(), frontEnd), list.end());
}

void announceRetraceStarted(uint64_t number) {
  announce([&](MachineFrontEnd* f) { f->retraceStarted(number); });
}
void announcePageShown(uint16_t startAddress) {
  announce([&](MachineFrontEnd* f) { f->pageShown(startAddress); });
}
void announceVideoModeSet(uint8_t mode) {
  announce([&](MachineFrontEnd* f) { f->videoModeSet(mode); });
}
void announceSamplesReady(const int16_t* samples, size_t count) {
  if (count == 0) return;
  announce([&](MachineFrontEnd* f) { f->samplesReady(samples, count); });
}
void announcePumpInput() {
  announce([](MachineFrontEnd* f) { f->pumpInput(); });
}
void announceRunMustEnd() {
  announce([](MachineFrontEnd* f) { f->runMustEnd(); });
}
