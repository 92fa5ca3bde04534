// Every input that ever made a fuzz target fail, replayed through the same checks. A check
// that fails aborts the test process, so a fault that comes back cannot pass unseen; under
// the sanitize preset the sanitizers watch these runs as they watch the fuzzing.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fuzz/FuzzChecks.h"
#include "fuzz/RenderCheck.h"

namespace orvesta::fuzz {
namespace {

namespace fs = std::filesystem;

struct Target {
  const char* folder;  // under fuzz/regressions/, named like the target
  void (*check)(std::span<const std::uint8_t>);
};

void CheckModule(std::span<const std::uint8_t> bytes) {
  CheckModuleBytes(bytes, fs::path(ORVESTA_BINARY_DIR) / "tests" / "fuzz-replay.s3m");
}

void CheckRender(std::span<const std::uint8_t> bytes) {
  const fs::path folder = fs::path(ORVESTA_BINARY_DIR) / "tests" / "fuzz-render-replay";
  fs::create_directories(folder);
  CheckRenderBytes(bytes, folder);
}

const Target kTargets[] = {
    {"module", CheckModule},
    {"render", CheckRender},
    {"crunched_screen", CheckCrunchedScreen},
    {"terminal_input", CheckTerminalInput},
};

std::vector<fs::path> Inputs(const fs::path& folder) {
  std::vector<fs::path> inputs;
  if (!fs::is_directory(folder)) return inputs;  // git keeps no empty folder
  for (const auto& entry : fs::directory_iterator(folder)) {
    // Notes on the inputs live beside them as Markdown.
    if (entry.is_regular_file() && entry.path().extension() != ".md") {
      inputs.push_back(entry.path());
    }
  }
  std::sort(inputs.begin(), inputs.end());
  return inputs;
}

std::vector<std::uint8_t> ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Test output names the case instead of dumping its bytes.
void PrintTo(const Target& c, std::ostream* os) {
  *os << c.folder;
}

class FuzzRegressionTest : public ::testing::TestWithParam<Target> {};

TEST_P(FuzzRegressionTest, EveryKeptInputPassesTheChecks) {
  const fs::path folder = fs::path(ORVESTA_FUZZ_REGRESSIONS) / GetParam().folder;
  const std::vector<fs::path> inputs = Inputs(folder);
  if (inputs.empty()) GTEST_SKIP() << "no input has failed this target yet";
  for (const fs::path& input : inputs) {
    SCOPED_TRACE(input.filename().string());
    const std::vector<std::uint8_t> bytes = ReadBytes(input);
    ASSERT_FALSE(bytes.empty());
    GetParam().check(bytes);
  }
}

INSTANTIATE_TEST_SUITE_P(Targets, FuzzRegressionTest, ::testing::ValuesIn(kTargets),
                         [](const ::testing::TestParamInfo<Target>& target) {
                           return std::string(target.param.folder);
                         });

}  // namespace
}  // namespace orvesta::fuzz
