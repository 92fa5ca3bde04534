#pragma once
// The real modules of other projects that some tests read in place, from ../shared/modules
// beside the clone. A clone without them still builds and tests: the tests that need them
// say so and are skipped, rather than failing with a bare error code.
//
// ORVESTA_SHARED_MODULES_DIR in the environment takes the place of the folder the build
// found, so one build can also be tested as a clone without the modules (CI points it at an
// empty folder) without configuring and compiling a second time.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace orvesta::testsupport {

inline const char* SharedModulesFolder() {
  const char* chosen = std::getenv("ORVESTA_SHARED_MODULES_DIR");
  return chosen != nullptr && *chosen != '\0' ? chosen : ORVESTA_SHARED_MODULES_BUILT_IN;
}

inline std::filesystem::path SharedModules() {
  return SharedModulesFolder();
}

inline bool HaveSharedModules() {
  return std::filesystem::is_directory(SharedModules());
}

}  // namespace orvesta::testsupport

// The folder as text, for the tests that build paths from it.
#define ORVESTA_SHARED_MODULES (::orvesta::testsupport::SharedModulesFolder())

// First statement of a test that reads the shared modules.
#define ORVESTA_SKIP_WITHOUT_SHARED_MODULES()                                 \
  do {                                                                        \
    if (!::orvesta::testsupport::HaveSharedModules()) {                       \
      GTEST_SKIP() << "the real modules are not there: "                      \
                   << ::orvesta::testsupport::SharedModules().string()        \
                   << " (../shared/modules beside the clone) does not exist"; \
    }                                                                         \
  } while (false)
