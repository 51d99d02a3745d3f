#pragma once
// The closed cells of a battle ground: "barrier.bar" is plain text, a stream of decimal
// integers separated by white space, read as (column, row) pairs. Parsing does not depend
// on the locale; it stops at the first token that is not an integer in int's range, and a
// lone number at the end is ignored.
#include <cstddef>
#include <vector>

struct ST_BARRIER_PAIR {
  int column = 0;
  int row = 0;
};

std::vector<ST_BARRIER_PAIR> ParseBarrier(const char* text, std::size_t size);
