/*
 * Redraws one text line in place: update builds the complete line, skips it when it equals the
 * last one drawn, and otherwise writes it after a carriage return. The destructor calls clear, so
 * a bar does not stay on screen after its object is gone.
 */
#include "progress_bar.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>

namespace lumendrift {

bool isTerminal(std::FILE* stream) { return isatty(fileno(stream)) == 1; }

ProgressBar::ProgressBar(std::FILE* stream, bool enabled) : stream_(stream), enabled_(enabled) {}

ProgressBar::~ProgressBar() { clear(); }

int ProgressBar::lineWidth() const {
  winsize size{};
  if (ioctl(fileno(stream_), TIOCGWINSZ, &size) == 0 && size.ws_col > 0) return size.ws_col;
  return 80;
}

void ProgressBar::update(double fraction, const std::string& label) {
  if (!enabled_) return;
  fraction = std::clamp(fraction, 0.0, 1.0);
  const int percent = static_cast<int>(std::floor(fraction * 100));
  char tail[8];
  std::snprintf(tail, sizeof tail, " %3d%%", percent);
  // Stays one column short of the edge, so that no terminal wraps the line.
  const int room = lineWidth() - 1 - static_cast<int>(label.size()) - 3 - static_cast<int>(sizeof " 100%" - 1);
  // With 80 columns and a 6-character label, room is 80 - 1 - 6 - 3 - 5 = 65, capped at 50 cells;
  // a label too long for the line gives 0 cells instead of a negative count.
  const int cells = std::clamp(room, 0, 50);
  const int filled = static_cast<int>(std::floor(fraction * cells));
  std::string line =
      label + " [" + std::string(size_t(filled), '#') + std::string(size_t(cells - filled), '.') + "]" + tail;
  if (line == lastLine_) return;
  lastLine_ = line;
  std::fprintf(stream_, "\r%s", line.c_str());
  std::fflush(stream_);
  drawn_ = true;
}

void ProgressBar::clear() {
  if (!drawn_) return;
  std::fputs("\r\033[K", stream_);
  std::fflush(stream_);
  drawn_ = false;
  // Forgotten so that an update with the same text draws again after the erase.
  lastLine_.clear();
}

}  // namespace lumendrift
