// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Under callgrind (bench/instructions.sh) a probe counts the instructions of its steps alone:
// the counts are zeroed as the steps begin and dumped, named "steps", as they end. Elsewhere, and
// where valgrind's header is missing, these do nothing.
#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#define BENCH_STEPS_BEGIN() CALLGRIND_ZERO_STATS
#define BENCH_STEPS_END() CALLGRIND_DUMP_STATS_AT("steps")
#else
#define BENCH_STEPS_BEGIN() \
  do {                      \
  } while (0)
#define BENCH_STEPS_END() \
  do {                    \
  } while (0)
#endif
