// The figures of one render_table run by name ("final 2 Crayon Wide" -> seconds), and the
// lines that state a target beside its figure, kept in a file: so that a run pinned to a few
// cores with taskset hands its figures to the run that prints the tables, and scripts/bench
// reads the figures it needs for the whole-process targets and the closing summary.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace lumendrift::bench {

class FigureFile {
 public:
  void set(const std::string& name, double value);
  void setText(const std::string& name, const std::string& text);
  std::optional<double> number(const std::string& name) const;
  std::string text(const std::string& name) const;  // "" when there is none

  // A line that states a target, its figure and whether it is met, in the order given.
  void addTarget(const std::string& line) { targets_.push_back(line); }

  // Adds the figures of a file written by write(); false when it cannot be read.
  bool read(const std::string& path);
  // One "name<TAB>value" line a figure, one "target<TAB>line" a target; false when it fails.
  bool write(const std::string& path) const;

 private:
  std::map<std::string, std::string> values_;
  std::vector<std::string> targets_;
};

}  // namespace lumendrift::bench
