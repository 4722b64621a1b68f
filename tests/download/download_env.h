#pragma once
// Firmware download tests: a Manager session fixture with real image files in the
// working folder "C:\Q-Tor" (below the test's drive folder) and a tap that names
// every program and boot-loader frame the engine writes.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "manager_mode/manager_env.h"
#include "platform/os/paths.h"
#include "startup/main_form.h"
#include "windows/manager_restart.h"

inline bool InDownload(int32_t state) {
  return (state >= 130 && state <= 136) || (state >= 140 && state <= 145);
}

// Image bytes that differ from block to block.
inline std::vector<uint8_t> ImageBytes(size_t size) {
  std::vector<uint8_t> bytes(size);
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>(i * 31 + i / 256 * 7 + 1);
  return bytes;
}

class DownloadTest : public ManagerModeTest {
 protected:
  void SetUp() override {
    ManagerModeTest::SetUp();
    std::snprintf(SetupForm->Path, sizeof SetupForm->Path, "%s", kWorkFolder);
    ASSERT_TRUE(ForceDirectories(kWorkFolder));
    SetupForm->RadioGroup4.SetItemIndex(0);
    // What the reconnection after an old-generation download uses: this COM port,
    // Manager mode, no AUX modem.
    SetupForm->ComNum = 1;
    SetupForm->Method = amManager;
    ManagerRestart->Hide();
    ManagerRestart->ProgressBar1.SetPosition(0);
  }

  void TearDown() override {
    for (const auto& path : written_) std::filesystem::remove(path);
    SetupForm->RadioGroup4.SetItemIndex(0);
    ManagerRestart->Hide();
    ManagerModeTest::TearDown();
  }

  // Writes an image file under the working folder (name with its backslash).
  std::vector<uint8_t> WriteImage(const std::string& name, size_t size,
                                  const std::string& folder = kWorkFolder) {
    const std::vector<uint8_t> bytes = ImageBytes(size);
    const std::string path = NativePath(folder + name);
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(size));
    EXPECT_TRUE(out.good()) << path;
    written_.push_back(path);
    return bytes;
  }

  // The simulator of a Manager with this firmware, with the frame tap on the line:
  // "stop 9000", "block 1200", "start 9000", "enter", "boot 6000", "boot start".
  sim::Simulator& ConnectManager(uint16_t firmware, uint16_t application = 220) {
    sim::SimConfig config;
    config.manager.firmware = firmware;
    config.manager.application = application;
    sim::Simulator& sim = Connect(config);
    auto forward = line_->OnWrite;
    line_->OnWrite = [this, forward](const std::vector<uint8_t>& b) {
      if (b.size() == kLongFrameLength && b[0] == kProgramFrameStart) {
        const char* op = b[2] == kProgramOpStart   ? "start"
                         : b[5] == kProgramO5Block ? "block"
                                                   : "stop";
        frames_.push_back(Format("%s %04X", op, b[3] | (b[4] << 8)));
      } else if (b.size() == kLongFrameLength && b[0] == kBootBlockStart) {
        frames_.push_back(Format("boot %X", (b[1] << 24) | (b[2] << 16) | (b[3] << 8) | b[4]));
      } else if (b.size() == kShortFrameLength && b[0] == kBootEnterStart) {
        frames_.push_back("enter");
      } else if (b.size() == kShortFrameLength && b[0] == kBootStartStart) {
        frames_.push_back("boot start");
      }
      forward(b);
    };
    return sim;
  }

  // Enters the download as the idle poll does, for the given firmware version.
  void BeginDownload(int32_t firmware) {
    TimerForm->FirmwareVersion = firmware;
    TimerForm->DownloadRequest = 1;
    TimerForm->EngineState = esDownload;
  }

  // Ticks while the engine is in a download state, before() ahead of each tick.
  // Counts the ticks of each state and the restart bar after each restart-wait tick,
  // and keeps the log as it stands when the Manager is started (before it is cleared).
  bool RunDownload(const std::function<void()>& before = {}, int max_ticks = 6000) {
    for (int i = 0; i < max_ticks && InDownload(TimerForm->EngineState); ++i) {
      if (before) before();
      const int32_t state = TimerForm->EngineState;
      ++ticks_[state];
      Tick();
      if (state == 135 || state == 144) log_at_start_ = Log();
      if (state == 136 || state == 145) bars_.push_back(ManagerRestart->ProgressBar1.Position());
    }
    return !InDownload(TimerForm->EngineState);
  }

  // The captured image starts with the file's bytes.
  void ExpectCaptured(sim::Simulator& sim, const std::vector<uint8_t>& file) {
    const std::vector<uint8_t> image = sim.Manager().Image();
    ASSERT_GE(image.size(), file.size());
    EXPECT_TRUE(std::equal(file.begin(), file.end(), image.begin()));
  }

  // The block lines of the log kept at the start, oldest first.
  std::vector<std::string> SendingLines() const {
    std::vector<std::string> lines;
    for (const auto& l : log_at_start_)
      if (l.rfind("Sending ", 0) == 0) lines.insert(lines.begin(), l);  // oldest first
    return lines;
  }

  std::vector<std::string> frames_;
  std::map<int32_t, int> ticks_;
  std::vector<int> bars_;
  std::vector<std::string> log_at_start_;
  std::vector<std::string> written_;
};
