// SPDX-License-Identifier: GPL-2.0-or-later
// The subscribers of the machine's announcements. A front-end may subscribe or unsubscribe (itself
// or another) while it is being called: one subscribed then is first called at the next
// announcement, one unsubscribed is not called again.
#include "machine/machine_events.h"

#include <algorithm>
#include <vector>

namespace {

std::vector<MachineFrontEnd*>& subscribers() {
  static std::vector<MachineFrontEnd*> list;
  return list;
}
int announcing = 0;  // announcements on the stack: an unsubscribe leaves a gap until they end

// Calls the front-ends subscribed when the announcement began, without copying the list (samples
// are announced many times a retrace).
// A front-end may throw out of an announcement (a harness ending a run early): the count and the
// gaps are still put right, so the list does not keep gaps for ever.
template <typename Call>
void announce(Call call) {
  struct Announcing {
    std::vector<MachineFrontEnd*>& list;
    explicit Announcing(std::vector<MachineFrontEnd*>& l) : list(l) { ++announcing; }
    ~Announcing() {
      if (--announcing == 0) list.erase(std::remove(list.begin(), list.end(), nullptr), list.end());
    }
  } scope(subscribers());
  const size_t count = scope.list.size();
  for (size_t i = 0; i < count; ++i)
    if (scope.list[i] != nullptr) call(scope.list[i]);
}

}  // namespace

void machineSubscribe(MachineFrontEnd* frontEnd) {
  std::vector<MachineFrontEnd*>& list = subscribers();
  if (frontEnd != nullptr && std::find(list.begin(), list.end(), frontEnd) == list.end()) list.push_back(frontEnd);
}

void machineUnsubscribe(MachineFrontEnd* frontEnd) {
  std::vector<MachineFrontEnd*>& list = subscribers();
  if (announcing > 0) std::replace(list.begin(), list.end(), frontEnd, static_cast<MachineFrontEnd*>(nullptr));
  else list.erase(std::remove(list.begin(), list.end(), frontEnd), list.end());
}

void announceRetraceStarted(uint64_t number) {
  announce([&](MachineFrontEnd* f) { f->retraceStarted(number); });
}
void announcePageShown(uint16_t startAddress) {
  announce([&](MachineFrontEnd* f) { f->pageShown(startAddress); });
}
void announcePageWaitEnded() {
  announce([](MachineFrontEnd* f) { f->pageWaitEnded(); });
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
