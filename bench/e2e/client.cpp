/*
 * Launches a client with no arguments, listing DISPLAY first among its environment changes and the
 * caller's variables after it in their given order.
 */
#include "bench/e2e/client.h"

namespace sunmirrors::bench {

std::unique_ptr<Client> StartClient(const std::string& path, const std::string& display,
                                    const std::vector<std::pair<std::string, std::string>>& env) {
  std::vector<testing_x::EnvChange> changes{{"DISPLAY", display}};
  for (const auto& [key, value] : env) {
    changes.emplace_back(key, value);
  }
  return std::make_unique<Client>(path, std::vector<std::string>{}, changes, true);
}

}  // namespace sunmirrors::bench
