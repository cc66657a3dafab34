// Wall-clock and process CPU time of one measurement. The CPU time is this
// process's only: the client's share of the work, the servers' not counted.
#pragma once

#include <time.h>

#include <chrono>

namespace bench {

struct Elapsed {
  double seconds = 0;
  double cpuSeconds = 0;
};

class Stopwatch {
 public:
  Stopwatch() : wall_(std::chrono::steady_clock::now()), cpu_(Cpu()) {}
  Elapsed Read() const {
    return {std::chrono::duration<double>(std::chrono::steady_clock::now() - wall_).count(),
            Cpu() - cpu_};
  }

 private:
  static double Cpu() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
  }
  std::chrono::steady_clock::time_point wall_;
  double cpu_;
};

}  // namespace bench
