#pragma once
// The simulator on a pseudo-terminal's master side, moved on in real time from a timer
// of the event loop (so also inside modal loops). It holds the slave open itself, as a
// line that stays up, until Unplug closes both ends as a pulled adapter would.
#include <chrono>
#include <string>
#include <utility>
#include <vector>

#include "platform/ui/timer.h"
#include "sim/simulator.h"

class PtyFarEnd {
 public:
  explicit PtyFarEnd(sim::SimConfig config = sim::SimConfig());
  ~PtyFarEnd();
  PtyFarEnd(const PtyFarEnd&) = delete;
  PtyFarEnd& operator=(const PtyFarEnd&) = delete;

  bool Valid() const { return hold_ >= 0; }
  const std::string& SlavePath() const { return slave_path_; }
  sim::Simulator& Sim() { return sim_; }
  sim::ModemFront& Modem() { return *sim_.Modem(); }
  // The far end goes away: the console's side of the line sees a hang-up.
  void Unplug();

 private:
  void Pump();

  sim::Simulator sim_;
  int master_ = -1;
  int hold_ = -1;
  std::string slave_path_;
  TTimer pump_{2, false};
  std::chrono::steady_clock::time_point last_;
};

// Writes "COM<number>" for the device into the store's serial-port map.
void MapComPort(const std::string& device_path, int number);

// Maps COM numbers to devices for as long as it lives: an entry left behind would
// map the COM name to a pseudo-terminal that is gone, ahead of the next run's entry.
class ComPortsMapped {
 public:
  explicit ComPortsMapped(std::vector<std::pair<std::string, int>> map);
  ~ComPortsMapped();
  ComPortsMapped(const ComPortsMapped&) = delete;
  ComPortsMapped& operator=(const ComPortsMapped&) = delete;

 private:
  std::vector<std::pair<std::string, int>> map_;
};

// The settings that the main window's Start reads, in the store: the port (0 = the
// modem call, over the named line device), the access method, no AUX modem, a start
// delay of one minute. ClearLinkSettings takes them out again.
void StoreLinkSettings(int com_num, int method, const std::string& line_device = "");
void ClearLinkSettings();
