#pragma once
// "Saves/heropos.sav": where to put the hero and the camera, as six numbers separated by
// white space: hero x, hero z, hero yaw (degrees), the face finder's current face, camera
// pitch, camera yaw. The text is read the same under every locale (a '.' decimal point),
// and a file that does not hold exactly these six usable numbers is refused whole.
#include <cstdint>
#include <string>

class CHeroPosFile {
 public:
  // The largest file taken: six numbers never need more.
  static constexpr std::size_t MAX_SIZE = 4096;

  // False, fields unchanged, unless the text is exactly six finite numbers with a face
  // that is a whole number from 0 to 65535.
  bool Parse(const std::string& text);
  // Reads and parses the file; false when it is missing, too large or refused.
  bool Read(const std::string& path);

  float m_fHeroX = 0.0f;
  float m_fHeroZ = 0.0f;
  float m_fHeroYaw = 0.0f;
  std::uint16_t m_nFace = 0;
  float m_fCameraPitch = 0.0f;
  float m_fCameraYaw = 0.0f;
};
