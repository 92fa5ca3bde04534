#pragma once
// A folder of a test's own under the system's temporary folder, named by the kind of test, the
// process and the test, so tests that run at the same moment (from other build trees too) never
// share one. It is made empty when the fixture is made and removed with all it holds after.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <string_view>

namespace orvesta::testsupport {

class ScratchFolder {
 public:
  explicit ScratchFolder(std::string_view kind) {
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = "orvesta-" + std::string(kind) + "-" + std::to_string(::getpid());
    if (test != nullptr) name += std::string("-") + test->name();
    // Parameterised tests are named "Case/0": a slash would make a folder inside the folder.
    for (char& c : name) c = c == '/' ? '-' : c;
    path_ = std::filesystem::temp_directory_path() / name;
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
  }
  ~ScratchFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  const std::filesystem::path& Path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace orvesta::testsupport
