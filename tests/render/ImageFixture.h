#pragma once
// Test pictures and DDS files made from them by an independent tool (ImageMagick's
// convert), so that a mistake shared by the engine's writer and reader cannot hide.
// The picture is four solid quadrants, so every mip level keeps the same colours away from
// the quadrant borders whatever filter the tool uses to shrink it.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/TempDir.h"

// Colours as 0xAARRGGBB: top-left, top-right, bottom-left, bottom-right.
struct ST_QUADRANTS {
  std::uint32_t m_Colours[4];

  std::uint32_t At(unsigned x, unsigned y, unsigned width, unsigned height) const {
    return m_Colours[(y >= height / 2 ? 2 : 0) + (x >= width / 2 ? 1 : 0)];
  }
};

// A portable arbitrary map (PAM, RGB_ALPHA) of the picture.
inline std::string MakePam(unsigned width, unsigned height, const ST_QUADRANTS& q) {
  std::string out = "P7\nWIDTH " + std::to_string(width) + "\nHEIGHT " + std::to_string(height) +
                    "\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n";
  for (unsigned y = 0; y < height; ++y) {
    for (unsigned x = 0; x < width; ++x) {
      const std::uint32_t c = q.At(x, y, width, height);
      out += static_cast<char>((c >> 16) & 0xFF);
      out += static_cast<char>((c >> 8) & 0xFF);
      out += static_cast<char>(c & 0xFF);
      out += static_cast<char>(c >> 24);
    }
  }
  return out;
}

constexpr const char* kConvert = "/usr/bin/convert";

inline bool HaveConvert() { return std::filesystem::exists(kConvert); }

// Runs convert on the PAM with the given options ("-define dds:compression=dxt1" ...) and
// returns the DDS file's bytes; empty when the tool failed.
inline std::string ConvertPamToDds(const std::string& pam, const std::string& options) {
  TempDir dir;
  const std::filesystem::path in = dir.Path() / "in.pam", out = dir.Path() / "out.dds";
  {
    std::ofstream file(in, std::ios::binary);
    file.write(pam.data(), static_cast<std::streamsize>(pam.size()));
  }
  const std::string command =
      std::string(kConvert) + " " + in.string() + " " + options + " " + out.string() + " 2>/dev/null";
  if (std::system(command.c_str()) != 0) return std::string();
  return ReadWholeFile(out);
}

// An uncompressed 32-bit TGA of the picture, top row first.
inline std::string MakeTga(unsigned width, unsigned height, const ST_QUADRANTS& q) {
  std::string out(18, '\0');
  out[2] = 2;  // true colour, uncompressed
  out[12] = static_cast<char>(width & 0xFF);
  out[13] = static_cast<char>(width >> 8);
  out[14] = static_cast<char>(height & 0xFF);
  out[15] = static_cast<char>(height >> 8);
  out[16] = 32;
  out[17] = 0x28;  // 8 alpha bits, top-left origin
  for (unsigned y = 0; y < height; ++y) {
    for (unsigned x = 0; x < width; ++x) {
      const std::uint32_t c = q.At(x, y, width, height);
      for (int shift : {0, 8, 16, 24}) out += static_cast<char>((c >> shift) & 0xFF);
    }
  }
  return out;
}

// A one-colour TGA.
inline std::string MakeSolidTga(unsigned width, unsigned height, std::uint32_t argb) {
  return MakeTga(width, height, ST_QUADRANTS{{argb, argb, argb, argb}});
}
