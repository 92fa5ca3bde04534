#pragma once
// The real modules of other projects that some tests read in place, from ../shared/modules
// beside the clone. A clone without them still builds and tests: the tests that need them
// say so and are skipped, rather than failing with a bare error code.

#include <gtest/gtest.h>

#include <filesystem>

namespace orvesta::testsupport {

inline std::filesystem::path SharedModules() {
  return ORVESTA_SHARED_MODULES;
}

inline bool HaveSharedModules() {
  return std::filesystem::is_directory(SharedModules());
}

}  // namespace orvesta::testsupport

// First statement of a test that reads the shared modules.
#define ORVESTA_SKIP_WITHOUT_SHARED_MODULES()                                 \
  do {                                                                        \
    if (!::orvesta::testsupport::HaveSharedModules()) {                       \
      GTEST_SKIP() << "the real modules are not there: "                      \
                   << ::orvesta::testsupport::SharedModules().string()        \
                   << " (../shared/modules beside the clone) does not exist"; \
    }                                                                         \
  } while (false)
