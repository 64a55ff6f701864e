/*
 * Turns measurements into table cells and prints each row to stdout as it arrives. A missing
 * figure stays nullopt, or a negative size, until formatting makes it a word or a dash. The table
 * keeps no rows, only whether one has failed.
 */
#include "bench/e2e/table.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace sunmirrors::bench {
namespace {

std::string Formatted(const char* pattern, double value) {
  char text[64];
  std::snprintf(text, sizeof text, pattern, value);
  return text;
}

}  // namespace

Table::Table(bool smoke) : smoke_(smoke) {
  std::printf(
      "| figure | floor | program | ratio | budget | verdict | canvas floor | over canvas floor "
      "|\n");
  std::printf("|---|---|---|---|---|---|---|---|\n");
  std::fflush(stdout);
}

void Table::Add(const Row& row) {
  const char* verdict = "-";
  if (row.verdict != Verdict::None) {
    verdict = smoke_ ? "(smoke)" : row.verdict == Verdict::Pass ? "PASS" : "FAIL";
  }
  // A smoke run prints no verdict but still records a failure here, so its caller must disregard
  // AllPass.
  all_pass_ = all_pass_ && row.verdict != Verdict::Fail;
  std::printf("| %s | %s | %s | %s | %s | %s | %s | %s |\n", row.figure.c_str(), row.floor.c_str(),
              row.program.c_str(), row.ratio.c_str(), row.budget.c_str(), verdict,
              row.canvas_floor.c_str(), row.over_canvas_floor.c_str());
  std::fflush(stdout);
}

Verdict Judge(bool pass) {
  return pass ? Verdict::Pass : Verdict::Fail;
}

std::string Millis(std::optional<double> ms) {
  if (!ms) {
    return "none";
  }
  // The pattern is chosen before rounding: 9.996 prints as "10.00 ms", 10.4 as "10 ms".
  return Formatted(*ms < 10 ? "%.2f ms" : "%.0f ms", *ms);
}

std::string Megabytes(long kb) {
  return kb < 0 ? "none" : Formatted("%.1f MB", static_cast<double>(kb) / 1024);
}

std::optional<double> RatioOf(std::optional<double> floor, std::optional<double> program) {
  if (!floor || !program || *floor <= 0) {
    return std::nullopt;
  }
  return *program / *floor;
}

std::string Ratio(std::optional<double> floor, std::optional<double> program) {
  const auto ratio = RatioOf(floor, program);
  return ratio ? Formatted(*ratio < 10 ? "%.2fx" : "%.0fx", *ratio) : "-";
}

std::optional<double> Percentile(std::vector<double> samples, double p) {
  if (samples.empty()) {
    return std::nullopt;
  }
  std::sort(samples.begin(), samples.end());
  // Ranks count from 1: the median of 4 samples is rank 2, index 1, the lower middle one. The
  // clamp keeps p = 0 from indexing before the start.
  const auto rank = static_cast<std::size_t>(std::ceil(p * static_cast<double>(samples.size())));
  return samples[std::clamp<std::size_t>(rank, 1, samples.size()) - 1];
}

}  // namespace sunmirrors::bench
