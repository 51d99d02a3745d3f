#pragma once
// Small helpers that sit with the file layers: a disk file's size, used by the layers
// themselves, and two used by the mesh and forest code.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

// The size of a file on disk; empty when it cannot be measured (absent, not a regular file).
// Sizes beyond 32 bits are cut to their low 32 bits, as the layers' size fields hold.
std::optional<std::uint32_t> DiskFileSize(const std::string& path);

// Copies count bytes between two ranges that do not overlap; returns destination.
void* MemCopy(void* destination, const void* source, std::size_t count);

// The decimal text of value.
std::string IntToString(int value);
