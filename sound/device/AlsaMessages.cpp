#include "sound/device/AlsaMessages.h"

#include <dlfcn.h>

#include <mutex>

namespace orvesta::sound::device {
namespace {

// The shape of snd_lib_error_handler_t, declared here so the build needs no ALSA headers.
using AlsaErrorHandler = void (*)(const char* file, int line, const char* function, int error,
                                  const char* format, ...);
using SetAlsaErrorHandler = int (*)(AlsaErrorHandler handler);

extern "C" void IgnoreAlsaMessage(const char*, int, const char*, int, const char*, ...) {}

void InstallQuietHandler() {
  // SDL loads the same library by this name, so the handler is the one its calls see. The
  // library stays loaded for the rest of the run: SDL may use it at any time.
  void* library = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) return;  // no ALSA: nothing to quieten
  auto* setHandler =
      reinterpret_cast<SetAlsaErrorHandler>(dlsym(library, "snd_lib_error_set_handler"));
  if (setHandler != nullptr) setHandler(&IgnoreAlsaMessage);
}

}  // namespace

void SilenceAlsaMessages() {
  static std::once_flag once;
  std::call_once(once, InstallQuietHandler);
}

}  // namespace orvesta::sound::device
