/*
 * Writes the line to stderr as given, adding no end of line.
 */
#include "window/platform/failure_report.h"

#include <cstdio>

namespace sunmirrors {

void ReportFailure(const std::string& line) {
  std::fputs(line.c_str(), stderr);
}

}  // namespace sunmirrors
