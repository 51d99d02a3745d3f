#pragma once
// The pictures of a generated continent's ground, all original and made from its seed and
// shape: tiling grass, rock and sand textures and a cloud-shadow texture (DDS, A8R8G8B8
// with every mip level), the mask of the near detail circle (TGA, 32-bit), and the ambient sound
// zone map over the continent's square (a 24-bit BMP: green meadow, blue water wherever the
// ground lies below y = 0).
#include <cstdint>
#include <string>
#include <vector>

#include "tools/terrain/ContinentDescription.h"
#include "tools/terrain/ContinentShape.h"

class CGroundPictures {
 public:
  // The tiling layers and the cloud shadows: twice the size they are drawn at by default, as
  // the default texture quality drops a DDS texture's largest level.
  static constexpr unsigned LAYER_SIZE = 512;
  // The mask of the near detail circle.
  static constexpr unsigned TEXTURE_SIZE = 256;
  static constexpr unsigned ZONE_MAP_SIZE = 64;

  CGroundPictures(const CContinentDescription& description, const CContinentShape& shape);

  // Writes NAMEGrass.dds, NAMERock.dds, NAMESand.dds, NAMEClouds.dds, NAMEMask.tga and
  // NAMEZones.bmp into the folder (ending in '/'); throws a CGameException when one cannot
  // be written.
  void WriteAll(const std::string& folder) const;

  static std::string Bmp24(unsigned width, unsigned height, const std::vector<std::uint32_t>& pixels);

 private:
  // Smooth tiling noise in 0..1 at (x, y) of a square of `period` lattice cells.
  float Noise(float x, float y, int period, std::uint32_t salt) const;
  std::vector<std::uint32_t> Speckled(std::uint32_t dark, std::uint32_t light, int period, std::uint32_t salt) const;
  std::vector<std::uint32_t> Clouds() const;
  std::vector<std::uint32_t> Mask() const;
  std::vector<std::uint32_t> Zones() const;

  const CContinentDescription& m_Description;
  const CContinentShape& m_Shape;
};
