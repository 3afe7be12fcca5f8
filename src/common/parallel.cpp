/*
 * Runs one body over an index range split into contiguous pieces on worker threads, the calling
 * thread taking the first piece and any piece no thread could be started for.
 */
#include "common/parallel.h"

#include <algorithm>
#include <exception>
#include <system_error>
#include <thread>
#include <vector>

namespace lumora {

namespace {

int32_t coreCount() {
  static const int32_t cores = [] {
    const unsigned reported = std::thread::hardware_concurrency();
    // An unknown count, reported as 0, becomes 1; at most 16 threads are used.
    return static_cast<int32_t>(std::clamp(reported, 1u, 16u));
  }();
  return cores;
}

}  // namespace

void parallelFor(int32_t count, int32_t minPerRange, const std::function<void(int32_t, int32_t)>& body) {
  if (count <= 0) return;
  const int32_t perRange = std::max<int32_t>(1, minPerRange);
  const int32_t ranges = std::clamp<int32_t>(count / perRange, 1, coreCount());
  if (ranges == 1) {
    body(0, count);
    return;
  }
  std::vector<std::exception_ptr> errors(static_cast<size_t>(ranges));
  const auto run = [&](int32_t range) {
    // Even split: the first `count % ranges` ranges take one index more.
    const int64_t begin = int64_t{count} * range / ranges;
    const int64_t end = int64_t{count} * (range + 1) / ranges;
    try {
      body(static_cast<int32_t>(begin), static_cast<int32_t>(end));
    } catch (...) {
      errors[static_cast<size_t>(range)] = std::current_exception();
    }
  };
  std::vector<std::thread> workers;
  workers.reserve(static_cast<size_t>(ranges - 1));
  int32_t range = 1;
  try {
    for (; range < ranges; ++range) workers.emplace_back(run, range);
  } catch (const std::system_error&) {
    // No thread to be had: the caller runs the ranges left over.
  }
  for (; range < ranges; ++range) run(range);
  run(0);
  for (std::thread& worker : workers) worker.join();
  // All workers are joined first; each slot has one writer, and only the lowest-numbered range's
  // exception is rethrown.
  for (const std::exception_ptr& error : errors) {
    if (error) std::rethrow_exception(error);
  }
}

}  // namespace lumora
