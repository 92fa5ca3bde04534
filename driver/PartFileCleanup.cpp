#include "driver/PartFileCleanup.h"

#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <system_error>

namespace orvesta::driver {
namespace {

// The name as the handler needs it: in fixed memory, set before the handlers go in.
char partName[4096];
std::atomic<bool> partPending{false};
struct sigaction previousActions[frontend::EndingSignalHandlers::kCount];

extern "C" void RemovePartAndEnd(int signal) {
  const int savedErrno = errno;
  if (partPending.exchange(false)) ::unlink(partName);
  // End the way the signal would have ended us without the handler, so the parent sees it.
  sigaction(signal, &previousActions[frontend::EndingSignalHandlers::IndexOf(signal)], nullptr);
  raise(signal);
  errno = savedErrno;
}

// A part name's process number, or 0 when `entry` is not a part of `name`.
pid_t PartProcess(const std::string& entry, const std::string& name) {
  const std::string prefix = "." + name + ".part-";
  if (entry.size() <= prefix.size() || entry.compare(0, prefix.size(), prefix) != 0) return 0;
  pid_t pid = 0;
  for (std::size_t i = prefix.size(); i < entry.size(); ++i) {
    if (entry[i] < '0' || entry[i] > '9' || pid > 100'000'000) return 0;
    pid = pid * 10 + (entry[i] - '0');
  }
  return pid;
}

}  // namespace

PartFileCleanup::PartFileCleanup(const std::filesystem::path& part) {
  const std::string& name = part.native();
  if (name.size() >= sizeof partName) return;  // too long to keep: left to the next run
  std::memcpy(partName, name.c_str(), name.size() + 1);
  partPending = true;
  handlers_.emplace(RemovePartAndEnd, previousActions);
}

PartFileCleanup::~PartFileCleanup() {
  handlers_.reset();
  partPending = false;
}

void RemoveStaleParts(const std::filesystem::path& folder, const std::vector<std::string>& names) {
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
    const std::string entryName = entry.path().filename().string();
    for (const std::string& name : names) {
      const pid_t pid = PartProcess(entryName, name);
      // Our own number is an earlier run's too (the writer clears that one itself).
      if (pid > 0 && pid != ::getpid() && ::kill(pid, 0) != 0 && errno == ESRCH) {
        ::unlink(entry.path().c_str());
      }
    }
  }
}

}  // namespace orvesta::driver
