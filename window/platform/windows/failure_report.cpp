/*
 * Writes the line to stderr and flushes it first, since the message box blocks until dismissed.
 */
#include "window/platform/failure_report.h"

#include <windows.h>

#include <cstdio>

namespace sunmirrors {

void ReportFailure(const std::string& line) {
  std::fputs(line.c_str(), stderr);
  std::fflush(stderr);
  MessageBoxA(nullptr, line.c_str(), "sunmirrors", MB_OK | MB_ICONERROR);
}

}  // namespace sunmirrors
