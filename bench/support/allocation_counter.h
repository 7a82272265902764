// Counts every allocation of the process, the host's and the driver's
// included, so a benchmark can say how many its measured loop made.
// Linking allocation_counter.cpp replaces the global operator new.
#pragma once

namespace bench {

long long allocations_so_far();

}  // namespace bench
