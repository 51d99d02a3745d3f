#pragma once
// Counts the calls of operator new made by this thread while counting is on. The suite's
// executable replaces the global operator new and delete (AllocationCounter.cpp) with ones
// that go to malloc and free, so the sanitizers still watch every block; only the check that
// a block is freed the way it was allocated is lost, for this suite alone. Other threads (the
// sound mixer, the rasteriser's workers) are not counted.
#include <cstddef>

namespace nAllocCount {

// Starts counting on this thread from zero; the call stacks of the first `stacks` counted
// allocations are printed on standard error as they happen (with the sanitizers' printer).
void Start(int stacks = 0);
// Stops counting and returns how many allocations were counted.
long Stop();

}  // namespace nAllocCount
