#pragma once
// The continent's mirror image for the water's reflection: the tree
// "<name>Reflection_QuadTree.dat" of depth 4 with its own occlusion data
// "<name>Reflection_Horizone.dat", drawn straight from the tree's buffers with the shared
// effect "<name>Reflection_Effect" while the water renders what it reflects.
#include <memory>
#include <string>

#include "render/RenderObject.h"
#include "terrain/CulledObject.h"

class CFrustumCulling;
class COcclusionCulling;

class CContinentReflection : public CCulledObject, public CRenderObject {
 public:
  explicit CContinentReflection(const std::string& name);
  ~CContinentReflection() noexcept(false) override;

  void GetDescription(std::string& meshName, std::string& fileName, std::uint8_t& depth, CCulling**& cullings,
                      std::uint8_t& cullingCount, std::string*& cullingFiles, int& nearRadius) override;
  // Marks the visible cells, fills the tree's index buffer with them and draws them.
  void Render() override;

  std::unique_ptr<CFrustumCulling> m_pFrustum;
  std::unique_ptr<COcclusionCulling> m_pOcclusion;
  std::string m_CullingFiles[2];
  std::string m_sName;

 private:
  CCulling* m_Cullings[2];
};
