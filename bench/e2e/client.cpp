#include "bench/e2e/client.h"

#include <fstream>
#include <iterator>
#include <sstream>

namespace sunmirrors::bench {

std::unique_ptr<Client> StartClient(const std::string& path, const std::string& display,
                                    const std::vector<std::pair<std::string, std::string>>& env) {
  std::vector<testing_x::EnvChange> changes{{"DISPLAY", display}};
  for (const auto& [key, value] : env) {
    changes.emplace_back(key, value);
  }
  return std::make_unique<Client>(path, std::vector<std::string>{}, changes, true);
}

long CpuTicksOf(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  const std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  const std::size_t name_end = text.rfind(')');
  if (name_end == std::string::npos) {
    return -1;
  }
  // The fields after the command name, which is in parentheses and may hold spaces: utime is the
  // 14th field of the line and stime the 15th.
  std::istringstream fields(text.substr(name_end + 2));
  std::string field;
  long ticks = 0;
  for (int i = 3; i <= 15 && fields >> field; ++i) {
    if (i >= 14) {
      ticks += std::stol(field);
    }
  }
  return ticks;
}

}  // namespace sunmirrors::bench
