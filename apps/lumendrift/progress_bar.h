// The progress bar of a long render, drawn on one terminal line and erased when done.
#pragma once

#include <cstdio>
#include <string>

namespace lumendrift {

// True when `stream` is a terminal: a bar anywhere else would only fill logs with redraws.
bool isTerminal(std::FILE* stream);

class ProgressBar {
 public:
  // Draws on `stream` only when `enabled`.
  ProgressBar(std::FILE* stream, bool enabled);
  ~ProgressBar();
  ProgressBar(const ProgressBar&) = delete;
  ProgressBar& operator=(const ProgressBar&) = delete;

  // fraction 0 .. 1; redraws only when the visible bar or its text changes.
  void update(double fraction, const std::string& label);
  // Erases the line, leaving the cursor where the bar began.
  void clear();

 private:
  int lineWidth() const;

  std::FILE* stream_;
  bool enabled_;
  bool drawn_ = false;
  std::string lastLine_;
};

}  // namespace lumendrift
