/*
 * Describes the continent's ground to CCulledObject::Build, which creates the quadtree from it.
 * The object owns the frustum and occlusion culling and lends them to the tree.
 */
#include "terrain/CulledContinent.h"

#include "render/FrustumCulling.h"
#include "render/OcclusionCulling.h"
#include "terrain/QuadTree.h"

// m_Cullings copies the raw pointers of the two owners, so it must stay declared after them:
// members are initialised in declaration order.
CCulledContinent::CCulledContinent(const std::string& name, int level)
    : m_pFrustum(std::make_unique<CFrustumCulling>()),
      m_pOcclusion(std::make_unique<COcclusionCulling>(64, 4, 4)),
      m_CullingFiles{std::string(), name + "_Horizone.dat"},
      m_nLevel(level),
      m_sName(name),
      m_Cullings{m_pFrustum.get(), m_pOcclusion.get()} {}

CCulledContinent::~CCulledContinent() noexcept(false) {
  // The tree refers to the culling objects: it goes first.
  m_pQuadTree.reset();
}

void CCulledContinent::GetDescription(std::string& meshName, std::string& fileName, std::uint8_t& depth,
                                      CCulling**& cullings, std::uint8_t& cullingCount, std::string*& cullingFiles,
                                      int& nearRadius) {
  meshName = m_sName + "_Mesh";
  fileName = m_sName + "_QuadTree.dat";
  depth = 4;
  cullings = m_Cullings;
  cullingCount = 2;
  cullingFiles = m_CullingFiles;
  nearRadius = m_nLevel;
}
