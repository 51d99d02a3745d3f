#include "core/FileLayerUtils.h"

#include <cstring>
#include <filesystem>
#include <system_error>

std::optional<std::uint32_t> DiskFileSize(const std::string& path) {
  std::error_code error;
  const std::uintmax_t size = std::filesystem::file_size(path, error);
  if (error) return std::nullopt;
  return static_cast<std::uint32_t>(size);
}

void* MemCopy(void* destination, const void* source, std::size_t count) {
  // The library copy already moves aligned words; a hand-made word copy that reads whole
  // aligned source words would read up to three bytes outside the source range.
  if (count != 0) std::memcpy(destination, source, count);
  return destination;
}

std::string IntToString(int value) { return std::to_string(value); }
