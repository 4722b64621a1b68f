#pragma once
// Seeds that a harness makes itself, for the inputs that reach its deep states (a
// session of hundreds of ticks, an image of many blocks): with VELTO_FUZZ_SEEDS set
// to a folder, WriteSeeds puts them there (scripts/fuzz.sh passes that folder to the
// fuzzer as a corpus). Seeds are built in the order a FuzzedDataProvider reads
// them: numbers from the end of the input, byte runs from its front.
#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

class SeedInput {
 public:
  // The next number read (ConsumeIntegral / ConsumeBool / a range of up to 256 values).
  SeedInput& Number(uint8_t byte) {
    back_.push_back(byte);
    return *this;
  }
  SeedInput& Numbers(size_t count, uint8_t byte) {
    back_.insert(back_.end(), count, byte);
    return *this;
  }
  // The bytes ConsumeRemainingBytes (or ConsumeBytes) reads.
  SeedInput& Bytes(const std::vector<uint8_t>& bytes) {
    front_.insert(front_.end(), bytes.begin(), bytes.end());
    return *this;
  }
  std::vector<uint8_t> Data() const {
    std::vector<uint8_t> data = front_;
    data.insert(data.end(), back_.rbegin(), back_.rend());
    return data;
  }

 private:
  std::vector<uint8_t> front_, back_;
};

inline void WriteSeeds(const std::vector<std::pair<std::string, std::vector<uint8_t>>>& seeds) {
  const char* folder = std::getenv("VELTO_FUZZ_SEEDS");
  if (!folder || !*folder) return;
  ::mkdir(folder, 0755);
  for (const auto& [name, data] : seeds) {
    const std::string path = std::string(folder) + "/" + name;
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f || std::fwrite(data.data(), 1, data.size(), f) != data.size() || std::fclose(f) != 0) {
      std::fprintf(stderr, "cannot write the seed %s\n", path.c_str());
      std::abort();
    }
  }
}
