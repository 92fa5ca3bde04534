#pragma once
// A file written under a temporary name (".NAME.part-PID") must not outlive an interrupted
// run: while one is being written, the ending signals (SIGINT, SIGTERM, SIGHUP) remove it
// before they end the program as they would have. The handler reaches the name through
// process-wide memory, because a handler has no other way in; one cleanup at a time.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "frontend/EndingSignals.h"

namespace orvesta::driver {

class PartFileCleanup {
 public:
  // From here until destruction, an ending signal removes `part`. Signals ignored by whoever
  // started us (nohup) stay ignored.
  explicit PartFileCleanup(const std::filesystem::path& part);
  ~PartFileCleanup();  // the previous handlers come back; the file is the caller's again
  PartFileCleanup(const PartFileCleanup&) = delete;
  PartFileCleanup& operator=(const PartFileCleanup&) = delete;

 private:
  std::optional<frontend::EndingSignalHandlers> handlers_;
};

// Removes the part files ".NAME.part-PID" in `folder`, for each of `names`, left by runs that
// have ended (no process has their number any more); those of running processes stay.
void RemoveStaleParts(const std::filesystem::path& folder, const std::vector<std::string>& names);

}  // namespace orvesta::driver
