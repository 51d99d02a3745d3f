#pragma once
// Two small helpers that sit with the file layers and are used by the mesh and forest code.
#include <cstddef>
#include <string>

// Copies count bytes between two ranges that do not overlap; returns destination.
void* MemCopy(void* destination, const void* source, std::size_t count);

// The decimal text of value.
std::string IntToString(int value);
