/*
 * Holds named figures as text in a sorted map and target lines in a separate list, and carries
 * both to and from a tab-separated file. Numbers are parsed back only when number() asks for one.
 * read() adds to what is already held: a figure of the same name is replaced, while target lines
 * accumulate.
 */
#include "figure_file.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>

namespace lumendrift::bench {

void FigureFile::set(const std::string& name, double value) {
  char text[64];
  // Seventeen significant digits bring a finite double back unchanged through strtod.
  std::snprintf(text, sizeof text, "%.17g", value);
  values_[name] = text;
}

void FigureFile::setText(const std::string& name, const std::string& text) { values_[name] = text; }

std::optional<double> FigureFile::number(const std::string& name) const {
  const auto found = values_.find(name);
  if (found == values_.end()) return std::nullopt;
  char* end = nullptr;
  const double value = std::strtod(found->second.c_str(), &end);
  // strtod leaves `end` at the start when it converts nothing, so text such as "?" gives no number
  // rather than 0.
  if (end == found->second.c_str()) return std::nullopt;
  return value;
}

std::string FigureFile::text(const std::string& name) const {
  const auto found = values_.find(name);
  return found == values_.end() ? std::string() : found->second;
}

bool FigureFile::read(const std::string& path) {
  std::ifstream in(path);
  if (!in) return false;
  std::string line;
  while (std::getline(in, line)) {
    const size_t tab = line.find('\t');
    if (tab == std::string::npos) continue;
    const std::string name = line.substr(0, tab), value = line.substr(tab + 1);
    if (name == "target")
      targets_.push_back(value);
    else
      values_[name] = value;
  }
  return true;
}

bool FigureFile::write(const std::string& path) const {
  std::ofstream out(path);
  for (const auto& [name, value] : values_) out << name << '\t' << value << '\n';
  for (const std::string& line : targets_) out << "target\t" << line << '\n';
  out.flush();
  return bool(out);
}

}  // namespace lumendrift::bench
