// The audio thread never allocates: a song with FM notes rendered tick by tick, with every
// allocation of the program counted (the test binary replaces the global operator new).

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "sound/TickRenderer.h"
#include "sound/s3m/S3mReader.h"
#include "testsupport/SharedModules.h"

namespace {
std::atomic<long> allocations{0};
}  // namespace

// Every form but the aligned ones, so that each allocation is counted and every pointer freed the
// way it was allocated (the sanitizers check that pairing).
void* operator new(std::size_t size) {
  allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* memory = std::malloc(size == 0 ? 1 : size)) return memory;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
  return operator new(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  allocations.fetch_add(1, std::memory_order_relaxed);
  return std::malloc(size == 0 ? 1 : size);
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept {
  return operator new(size, tag);
}
void operator delete(void* memory, const std::nothrow_t&) noexcept {
  std::free(memory);
}
void operator delete[](void* memory, const std::nothrow_t&) noexcept {
  std::free(memory);
}
void operator delete(void* memory) noexcept {
  std::free(memory);
}
void operator delete[](void* memory) noexcept {
  std::free(memory);
}
void operator delete(void* memory, std::size_t) noexcept {
  std::free(memory);
}
void operator delete[](void* memory, std::size_t) noexcept {
  std::free(memory);
}

namespace orvesta::sound {
namespace {

TEST(FmRendering, RendersWithoutAllocating) {
  ORVESTA_SKIP_WITHOUT_SHARED_MODULES();
  // Notes, slides, portamentos and key-offs on two FM channels; a sample beside FM.
  for (const char* file : {"TonePortamentoWithAdlibNote.s3m", "RetrigSlide.s3m"}) {
    SCOPED_TRACE(file);
    s3m::Module module;
    ASSERT_EQ(s3m::LoadS3mFile(std::string(ORVESTA_SHARED_MODULES) + "/" + file, module),
              SoundError::kOk);
    std::unique_ptr<TickRenderer> renderer;
    ASSERT_EQ(TickRenderer::Create(module, {}, renderer), SoundError::kOk);
    std::vector<std::int16_t> out(static_cast<std::size_t>(kMaxTickFrames) * 2);
    TickStatus status;
    const long before = allocations.load();
    for (int tick = 0; tick < 400; ++tick) renderer->RenderTick(out.data(), status);
    EXPECT_EQ(allocations.load() - before, 0);
    EXPECT_GT(status.status.row, 0);
  }
}

}  // namespace
}  // namespace orvesta::sound
