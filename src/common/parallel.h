#pragma once

// Splitting one pure operation over the machine's cores.
//
// parallelFor hands out contiguous index ranges; every index lands in
// exactly one range. A body that writes only what its own indices own and
// reads only what no range writes gives the same result however the range
// is split, so the output never depends on the number of cores.

#include <cstdint>
#include <functional>

namespace lumora {

// Calls body(begin, end) over [0, count) in at most one range per core
// (the calling thread takes the first). Ranges have at least `minPerRange`
// indices, so small jobs stay on the calling thread. An exception thrown by
// any range is rethrown here after all ranges have finished. count <= 0
// calls nothing.
void parallelFor(int32_t count, int32_t minPerRange, const std::function<void(int32_t begin, int32_t end)>& body);

}  // namespace lumora
