/*
 * Ignores SIGXFSZ and, under glibc, limits malloc to one arena.
 */
#include "common/process_setup.h"

#include <csignal>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace lumora {

void setUpProcess() {
  std::signal(SIGXFSZ, SIG_IGN);
#if defined(__GLIBC__)
  (void)mallopt(M_ARENA_MAX, 1);
#endif
}

}  // namespace lumora
