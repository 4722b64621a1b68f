/*
 * Passes written bytes straight to the simulator through the line's OnWrite hook, and brings
 * replies back when Advance is called.
 */
#include "support/sim_attach.h"

#include <vector>

SimAttachment::SimAttachment(MemoryComDevice& line, sim::SimConfig config)
    : line_(line), owned_(std::make_unique<sim::Simulator>(std::move(config))), sim_(owned_.get()) {
  Wire();
}

SimAttachment::SimAttachment(MemoryComDevice& line, sim::Simulator& simulator)
    : line_(line), sim_(&simulator) {
  Wire();
}

// The hook captures this object, so it must not stay on the line.
SimAttachment::~SimAttachment() { line_.OnWrite = nullptr; }

void SimAttachment::Wire() {
  line_.OnWrite = [this](const std::vector<uint8_t>& bytes) { sim_->Receive(bytes); };
}

void SimAttachment::Advance(int64_t milliseconds) {
  sim_->Advance(milliseconds);
  // Taken even when the line is closed, so those bytes are lost rather than delivered after a
  // reopen.
  const std::vector<uint8_t> due = sim_->TakeOutput();
  if (due.empty()) return;
  if (line_.IsOpen()) delivered_ += static_cast<int64_t>(due.size());
  line_.Deliver(due);
}
