#pragma once
// Connects a device simulator (tests/sim) to an in-memory serial line: what the
// console's port writes goes to the simulator at once; Advance(ms) moves simulated
// time on and hands the bytes that are due to the line with Deliver. Engine tests
// call Advance(100) once per engine tick.
//
//     MemoryComDevice* line = AttachMemoryDevice(TimerForm->ApdComPort1);
//     SimAttachment sim(*line);             // its own simulator, default settings
//     TimerForm->Timer1Timer(); sim.Advance(100);
//
// The attachment must not outlive the line (it unhooks itself from it when it ends).
#include <cstdint>
#include <memory>

#include "sim/simulator.h"
#include "support/memory_port.h"

class SimAttachment {
 public:
  // With a simulator of its own.
  explicit SimAttachment(MemoryComDevice& line, sim::SimConfig config = sim::SimConfig());
  // With a simulator the test owns (it must outlive the attachment).
  SimAttachment(MemoryComDevice& line, sim::Simulator& simulator);
  ~SimAttachment();
  SimAttachment(const SimAttachment&) = delete;
  SimAttachment& operator=(const SimAttachment&) = delete;

  sim::Simulator& Sim() { return *sim_; }
  MemoryComDevice& Line() { return line_; }

  // Moves time on by milliseconds and delivers what has arrived by then. Bytes
  // that arrive while the line is closed are lost, as on a real line.
  void Advance(int64_t milliseconds = 100);
  // Bytes delivered so far.
  int64_t Delivered() const { return delivered_; }

 private:
  void Wire();

  MemoryComDevice& line_;
  std::unique_ptr<sim::Simulator> owned_;
  sim::Simulator* sim_;
  int64_t delivered_ = 0;
};
