// The Windows installer under Wine: a silent per-user install in a fresh prefix, and the
// uninstaller the registry names taking all of it away again.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tests/xserver/wait_until.h"
#include "tests/xserver/wine_prefix.h"

namespace sunmirrors::testing_x {
namespace {

namespace fs = std::filesystem;
using std::chrono::seconds;

const std::string Build = SUNMIRRORS_WINDOWS_BUILD;
const std::string Package = Build + "/sunmirrors-" SUNMIRRORS_VERSION "-windows-x86_64";
const std::string InstallerPath = Package + "-setup.exe";
const std::string UninstallKey =
    R"(HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\sunmirrors)";

std::string Bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Every file under a folder, by its path relative to it.
std::vector<std::string> FilesUnder(const fs::path& folder) {
  std::vector<std::string> files;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder)) {
    if (entry.is_regular_file()) {
      files.push_back(fs::relative(entry.path(), folder).string());
    }
  }
  std::sort(files.begin(), files.end());
  return files;
}

class Installer : public testing::Test {
 protected:
  void SetUp() override {
    if (!fs::exists(InstallerPath)) {
      GTEST_SKIP() << "no Windows build: " << InstallerPath
                   << " is missing (scripts/windows makes it)";
    }
    prefix_ = std::make_unique<WinePrefix>();
    folder_ = prefix_->UserFolder() + "/AppData/Local/Programs/sunmirrors";
    shortcut_ = prefix_->UserFolder() +
                "/AppData/Roaming/Microsoft/Windows/Start Menu/Programs/Sun-tracking mirrors.lnk";
  }

  void Install() const {
    // Silent: no page asks anything, and the installer ends when it is done.
    ASSERT_EQ(prefix_->Run({InstallerPath, "/S"}), 0);
  }

  std::unique_ptr<WinePrefix> prefix_;
  std::string folder_;
  std::string shortcut_;
};

TEST_F(Installer, SilentInstallPutsTheProgramAndItsStartMenuEntryInPlace) {
  Install();
  std::vector<std::string> expected = FilesUnder(Package);
  expected.emplace_back("uninstall.exe");
  std::sort(expected.begin(), expected.end());
  ASSERT_TRUE(fs::is_directory(folder_)) << folder_;
  EXPECT_EQ(FilesUnder(folder_), expected);
  for (const std::string& file : FilesUnder(Package)) {
    EXPECT_EQ(Bytes(fs::path(folder_) / file), Bytes(fs::path(Package) / file)) << file;
  }

  ASSERT_TRUE(fs::is_regular_file(shortcut_)) << shortcut_;
  // A shell link keeps its target's full path; the program, not the uninstaller.
  const std::string target = R"(C:\users\)" + fs::path(prefix_->UserFolder()).filename().string() +
                             R"(\AppData\Local\Programs\sunmirrors\sunmirrors.exe)";
  EXPECT_NE(Bytes(shortcut_).find(target), std::string::npos)
      << "the entry does not start " << target;

  EXPECT_EQ(prefix_->RegistryValue(UninstallKey, "DisplayName"), "Sun-tracking mirrors");
  EXPECT_EQ(prefix_->RegistryValue(UninstallKey, "DisplayVersion"), SUNMIRRORS_VERSION);
  EXPECT_EQ(prefix_->RegistryValue(UninstallKey, "InstallLocation"),
            target.substr(0, target.rfind('\\')));
}

TEST_F(Installer, TheUninstallerTheRegistryNamesRemovesAllOfIt) {
  Install();
  ASSERT_TRUE(fs::exists(folder_ + "/sunmirrors.exe"));
  ASSERT_TRUE(fs::exists(shortcut_));
  // As Windows' settings run it: the quiet command from the uninstall key.
  const std::optional<std::string> quiet =
      prefix_->RegistryValue(UninstallKey, "QuietUninstallString");
  ASSERT_TRUE(quiet.has_value()) << "no QuietUninstallString";
  const std::string suffix = "\" /S";
  ASSERT_TRUE(quiet->size() > suffix.size() + 1 && quiet->front() == '"' &&
              quiet->compare(quiet->size() - suffix.size(), suffix.size(), suffix) == 0)
      << *quiet;
  const std::string uninstaller = quiet->substr(1, quiet->size() - suffix.size() - 1);
  ASSERT_EQ(prefix_->Run({uninstaller, "/S"}), 0);

  // The uninstaller runs on from a copy of itself in the temporary folder, so that it can delete
  // itself: its own end is not the end of the work.
  const auto gone = [&] {
    return !fs::exists(folder_) && !fs::exists(shortcut_) &&
           !prefix_->RegistryValue(UninstallKey, "DisplayName");
  };
  EXPECT_TRUE(WaitUntil(gone, seconds(30)));
  EXPECT_FALSE(fs::exists(folder_))
      << (fs::exists(folder_) ? testing::PrintToString(FilesUnder(folder_)) : "");
  EXPECT_FALSE(fs::exists(shortcut_));
  EXPECT_EQ(prefix_->RegistryValue(UninstallKey, "DisplayName"), std::nullopt);
}

}  // namespace
}  // namespace sunmirrors::testing_x
