/*
 * Counts every allocation request, fails the one a test picked, and passes the rest to malloc; the
 * zeroing form first checks that count times size fits in 64 bits.
 */
#include "scene3d/scene_alloc.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace scene3d {

int fail_alloc_at = 0;
int64_t scene_allocs = 0;

namespace {

bool injected_failure() {
  if (fail_alloc_at <= 0) return false;
  // With 3 set, the third call from now returns true and leaves the counter at 0, so only that one
  // fails.
  return --fail_alloc_at == 0;
}

}  // namespace

void* scene_malloc(uint64_t bytes) {
  scene_allocs++;
  if (injected_failure()) return nullptr;
  if (bytes > SIZE_MAX / 2) return nullptr;
  // A zero-byte request asks for one byte, so a success is never null.
  return malloc(bytes ? (size_t)bytes : 1);
}

void* scene_calloc(uint64_t count, uint64_t size) {
  if (size && count > UINT64_MAX / size) return nullptr;
  void* p = scene_malloc(count * size);
  if (p) memset(p, 0, (size_t)(count * size));
  return p;
}

}  // namespace scene3d
