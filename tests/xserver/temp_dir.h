// A private directory (mode 0700) for one test's component, removed with everything in it.
#pragma once

#include <string>

namespace sunmirrors::testing_x {

class TempDir {
 public:
  // Throws std::runtime_error when it cannot be made.
  explicit TempDir(const std::string& prefix);
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  TempDir(TempDir&&) = delete;
  TempDir& operator=(TempDir&&) = delete;

  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

}  // namespace sunmirrors::testing_x
