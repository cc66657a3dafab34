/*
 * Shows the importer's lines, errors and progress to the person running solvo-host. On a terminal
 * (`columns_` > 0), progress is one bar line redrawn with a carriage return and an
 * erase-to-end-of-line sequence. Line and Error clear the bar, print, and draw it again, so it
 * stays below the text. Without a terminal, ProgressPosition prints a line each time a new tenth
 * is reached. ProgressMaximum starts a phase's count and its rate clock, and Line retires the bar
 * once the position reaches the maximum.
 */
#include "host/display.h"

#include <algorithm>

#include "host/phase_names.h"
#include "platform/text/win1250.h"

namespace host {

namespace {

constexpr int kMinBarCells = 10;
constexpr int kMaxBarCells = 40;
// Room for two counts of up to seven digits; the rest of the line's text is
// measured.
constexpr int kCountsRoom = 10;
constexpr std::chrono::seconds kRateAfter{1};

// 125 gives "2:05"; minutes are not folded into hours, so 3725 gives "62:05".
std::string MinutesAndSeconds(std::int64_t seconds) {
  std::string text = std::to_string(seconds / 60) + ":";
  const std::int64_t rest = seconds % 60;
  if (rest < 10) text += '0';
  return text + std::to_string(rest);
}

}  // namespace

Display::Display(std::ostream& out, std::ostream& err, int columns,
                 std::function<Clock::time_point()> now)
    : out_(out), err_(err), columns_(columns), now_(std::move(now)), countStart_(now_()) {}

// 0 with no maximum, which also avoids dividing by zero; clamped so that a position past the
// maximum shows 100: 250 of 1000 gives 25.
int Display::Percent() const {
  if (maximum_ <= 0) return 0;
  return static_cast<int>(std::clamp<std::int64_t>(position_ * 100 / maximum_, 0, 100));
}

// Empty until a second has passed and a row is done: an early rate says
// nothing.
std::string Display::RateText() const {
  // 500 rows in 2000 ms give 250 rows/s; with a maximum of 2000, 1500 rows are left, taking 1500 ×
  // 2000 / 500 = 6000 ms, rounded up to 6 s: "0:06 left".
  const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(now_() - countStart_);
  if (elapsed < kRateAfter || position_ <= 0) return "";
  const std::int64_t perSecond = position_ * 1000 / elapsed.count();
  const std::int64_t left = std::max<std::int64_t>(maximum_ - position_, 0);
  const std::int64_t secondsLeft = (left * elapsed.count() / position_ + 999) / 1000;
  return " " + std::to_string(perSecond) + " rows/s, " + MinutesAndSeconds(secondsLeft) + " left";
}

std::string Display::BarText() const {
  const std::string prefix = phase_.empty() ? "" : phase_ + " ";
  std::string percent = std::to_string(Percent());
  // Pads the percentage to three characters ("5" becomes "  5"), so the text after the bar does
  // not shift as it grows.
  percent.insert(0, 3 - std::min<std::size_t>(3, percent.size()), ' ');
  const std::string suffix = "] " + percent + "% " + std::to_string(position_) + "/" +
                             std::to_string(maximum_) + RateText();
  // The extra 1 is the "[". With 80 columns and 40 characters of text, the bar gets 80 − 40 − 10 =
  // 30 cells; on a 40-column terminal the result is negative and is clamped up to 10.
  const int textWidth = static_cast<int>(text::CharCount(prefix) + text::CharCount(suffix)) + 1;
  const int cells = std::clamp(columns_ - textWidth - kCountsRoom, kMinBarCells, kMaxBarCells);
  // 25% of 30 cells fills 7, rounding down.
  const int filled = Percent() * cells / 100;
  std::string bar = prefix + "[";
  bar.append(static_cast<std::size_t>(filled), '#');
  bar.append(static_cast<std::size_t>(cells - filled), '-');
  return bar + suffix;
}

void Display::ClearBar() {
  if (!barShown_) return;
  out_ << "\r\033[K" << std::flush;
  barShown_ = false;
}

void Display::DrawBar() {
  out_ << '\r' << BarText() << "\033[K" << std::flush;
  barShown_ = true;
}

void Display::Line(std::string_view text) {
  ClearBar();
  out_ << text << '\n';
  // A finished bar goes with the phase it counted; the next lines are the
  // phase's summary.
  if (barActive_ && position_ >= maximum_) barActive_ = false;
  if (barActive_) {
    DrawBar();
  } else {
    out_ << std::flush;
  }
}

// The error goes to err_, while the bar is drawn again on out_, and only if it was on screen
// before.
void Display::Error(std::string_view text) {
  const bool redraw = barShown_;
  ClearBar();
  err_ << text << '\n' << std::flush;
  if (redraw) DrawBar();
}

void Display::Phase(std::int64_t code) {
  const char* name = PhaseName(code);
  // A code without a name is shown as its number.
  phase_ = name != nullptr ? std::string(name) : std::to_string(code);
  Line("== " + phase_ + " ==");
}

// Resets the count and the rate clock for the new phase; outside a terminal barActive_ stays
// false, and a maximum of 0 draws no bar.
void Display::ProgressMaximum(std::int64_t maximum) {
  maximum_ = maximum;
  position_ = 0;
  lastTenth_ = 0;
  countStart_ = now_();
  if (columns_ > 0) {
    barActive_ = maximum > 0;
    if (barActive_) DrawBar();
  }
}

void Display::ProgressPosition(std::int64_t position) {
  position_ = position;
  if (columns_ > 0) {
    if (barActive_) DrawBar();
    return;
  }
  // lastTenth_ starts at 0, so 0% is never printed; with a maximum of 1000, a jump from 100 to 350
  // prints only "30%", skipping 20%.
  const int tenth = Percent() / 10;
  if (tenth > lastTenth_) {
    lastTenth_ = tenth;
    out_ << "progress: " << tenth * 10 << "% (" << position_ << "/" << maximum_ << ")\n"
         << std::flush;
  }
}

void Display::EndProgress() {
  ClearBar();
  barActive_ = false;
}

}  // namespace host
