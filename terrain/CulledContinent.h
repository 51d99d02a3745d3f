#pragma once
// The continent's ground as a culled piece: the tree "<name>_QuadTree.dat" of depth 4,
// culled by the view frustum and then by the occlusion data "<name>_Horizone.dat", with the
// near leaves within the effect's level of the camera.
#include <memory>
#include <string>

#include "terrain/CulledObject.h"

class CFrustumCulling;
class COcclusionCulling;

class CCulledContinent : public CCulledObject {
 public:
  CCulledContinent(const std::string& name, int level);
  ~CCulledContinent() noexcept(false) override;

  void GetDescription(std::string& meshName, std::string& fileName, std::uint8_t& depth, CCulling**& cullings,
                      std::uint8_t& cullingCount, std::string*& cullingFiles, int& nearRadius) override;

  std::unique_ptr<CFrustumCulling> m_pFrustum;
  std::unique_ptr<COcclusionCulling> m_pOcclusion;
  std::string m_CullingFiles[2];
  int m_nLevel;
  std::string m_sName;

 private:
  CCulling* m_Cullings[2];
};
