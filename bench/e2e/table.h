// The bench's one markdown table: each figure for the floor and the program, their ratio, the
// program's budget and whether it is met, then the canvas floor's figure and the program's over it.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace sunmirrors::bench {

enum class Verdict { None, Pass, Fail };

struct Row {
  std::string figure;
  std::string floor;
  std::string program;
  std::string ratio;
  std::string budget = "-";
  Verdict verdict = Verdict::None;
  std::string canvas_floor = "-";
  std::string over_canvas_floor = "-";
};

class Table {
 public:
  // A smoke run shows budgets without judging them.
  explicit Table(bool smoke);
  // Prints the row at once, so that a long run shows its progress.
  void Add(const Row& row);
  bool AllPass() const { return all_pass_; }

 private:
  bool smoke_;
  bool all_pass_ = true;
};

Verdict Judge(bool pass);
// A figure with its unit, or "none" when it was never seen.
std::string Millis(std::optional<double> ms);
std::string Megabytes(long kb);
// The program's figure over the floor's, or "-" when either is missing or the floor's is zero.
std::string Ratio(std::optional<double> floor, std::optional<double> program);
std::optional<double> RatioOf(std::optional<double> floor, std::optional<double> program);

// The median and a high percentile of samples (nearest rank); nullopt when there are none.
std::optional<double> Percentile(std::vector<double> samples, double p);

}  // namespace sunmirrors::bench
