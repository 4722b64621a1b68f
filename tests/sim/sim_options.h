#pragma once
// The command line of velto-sim (tests/sim/sim_main.cpp), parsed into the
// simulator's settings. In the library so that tests can check it.
#include <string>
#include <vector>

#include "sim/simulator.h"

namespace sim {

struct ProgramOptions {
  SimConfig config;
  FaultSet faults;           // applied to the simulator once it is made
  bool paced = true;         // output at 9600 baud (--instant: at once)
  bool paced_input = false;  // the console's bytes heard at 9600 baud too (a pty has no pace)
  bool verbose = false;      // log what happens on stderr
  bool help = false;
  std::string link;  // a symbolic link to the pseudo-terminal, made at start
};

// Arguments without the program name. False with a message on a bad option.
bool ParseOptions(const std::vector<std::string>& args, ProgramOptions* options,
                  std::string* error);
std::string UsageText();

}  // namespace sim
