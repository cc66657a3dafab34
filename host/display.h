// What the person running solvo-host sees: the importer's lines on stdout,
// its errors on stderr, and its progress. On a terminal the progress is one
// line redrawn in place below the lines: the phase, a bar, rows done of the
// total, and once a second has passed the rate and the time left at that
// rate. In a pipe or a file it is at most one line per tenth, so that the
// output stays readable. Main thread only.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <string_view>

namespace host {

class Display {
 public:
  using Clock = std::chrono::steady_clock;

  // `columns` is the terminal's width; 0 when the output is not a terminal.
  // `now` tells the time for the rate (tests pass their own).
  Display(std::ostream& out, std::ostream& err, int columns,
          std::function<Clock::time_point()> now = Clock::now);

  void Line(std::string_view text);
  void Error(std::string_view text);
  void Phase(std::int64_t code);
  void ProgressMaximum(std::int64_t maximum);
  void ProgressPosition(std::int64_t position);
  // Takes the bar off the screen; later lines start on a clean line.
  void EndProgress();

 private:
  int Percent() const;
  std::string BarText() const;
  std::string RateText() const;
  void ClearBar();
  void DrawBar();

  std::ostream& out_;
  std::ostream& err_;
  int columns_;
  std::function<Clock::time_point()> now_;
  std::string phase_;             // the announced phase's name
  Clock::time_point countStart_;  // when the phase set its maximum
  std::int64_t maximum_ = 0;
  std::int64_t position_ = 0;
  bool barActive_ = false;  // a phase is counting and its bar belongs on screen
  bool barShown_ = false;   // the bar is on the current terminal line
  int lastTenth_ = 0;       // pipes: the last tenth already reported
};

}  // namespace host
