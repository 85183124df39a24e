/* Preloaded into the harness (LD_PRELOAD), this makes every malloc of more than
 * KORVANTA_FAIL_ALLOCATIONS_ABOVE bytes fail as an exhausted address space would, and leaves all
 * smaller ones alone: a request whose reading needs one block past that limit meets the
 * allocation failure at the same place every run, while start-up and ordinary commands go on. */
#include <errno.h>
#include <stddef.h>
#include <stdlib.h>

extern void* __libc_malloc(size_t size);

static size_t allocation_limit(void) {
  /* getenv and strtoull allocate nothing, so they may run inside malloc. */
  static size_t limit = 0;
  if (limit == 0) {
    const char* text = getenv("KORVANTA_FAIL_ALLOCATIONS_ABOVE");
    limit = text != NULL ? (size_t)strtoull(text, NULL, 10) : (size_t)-1;
    if (limit == 0) limit = (size_t)-1;
  }
  return limit;
}

void* malloc(size_t size) {
  if (size > allocation_limit()) {
    errno = ENOMEM;
    return NULL;
  }
  return __libc_malloc(size);
}
