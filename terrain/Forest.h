#pragma once
// Every tree of the world map. It knows the tree types (one NForest::Tree per tree model
// name, drawn with "FullTree"), the named tree sets of the world configuration (lists of
// tree types) and every instance {tree type, world matrix}, read from the forest files
// (name + ".fst", the index in a record being the tree's place in the forest's set) and
// added one by one (AddTree). FinishAdding hands them all to one TreeMassive, which draws
// them; the forest is frozen afterwards.
//
// While a battle is fought on the world map the forest keeps being drawn; the battle sets
// its hidden circle over the battle field (SetHiddenCircle...), and Reattach disables it.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/D3DX9Math.h"
#include "render/ReflRenderObject.h"
#include "render/RenderObject.h"
#include "render/ShadowObject.h"
#include "script/CfgEntries.h"

class KWForest;
class KWTreesProperties;

namespace NForest {

class Tree;
class TreeMassive;

class Forest : public CRenderObject, public CShadowObject, public CReflRenderObject {
 public:
  struct ST_INSTANCE {
    int m_nTree = 0;
    D3DXMATRIX m_mWorld;
  };

  // Registers as a shadow caster (also a static one), runs the forest generator, then makes
  // the tree types and reads the forests of the world configuration (CReadCfg; none without
  // one).
  Forest();
  // The same from the given records (the generator is not run).
  Forest(const KWTreesProperties& properties, const KWForest& forests);
  ~Forest() noexcept(false) override;

  void AddTree(const std::string& treeName, ST_CFG_POS position, float yawDegrees);
  void FinishAdding();

  int FindTree(const std::string& name) const;
  Tree* GetTree(int treeInd) const;
  int GetTreeOfSet(int setInd, int treeInd) const;

  void SetHiddenCircleCenter(const D3DXVECTOR3& centre);
  D3DXVECTOR3 GetHiddenCircleCenter() const;
  void SetHiddenCircleEnabled(bool enabled);
  bool IsHiddenCircleEnabled() const;
  void SetHiddenCircleRadius(float radius);
  float GetHiddenCircleRadius() const;

  void Update(float elapsedMs) override;
  void Render() override;
  // The massives' device buffers go with the device and come back with it.
  void OnLostDevice() override;
  void OnResetDevice() override;
  void Reattach() override;
  void RenderShadow() override;
  void UpdateShadow() override;
  // The massives' count, the finish and which trees each massive's shadow list holds (the
  // trees near the eye, outside the hidden circle), so that a kept shadow picture is drawn
  // again when the eye or the hidden circle changes the trees that cast shadows.
  std::uint64_t GetShadowStamp() const override;
  void RenderReflection() override;

  bool IsFinished() const { return m_bFinished; }
  const std::vector<ST_INSTANCE>& GetInstances() const { return m_Instances; }
  int GetSetCount() const { return static_cast<int>(m_Sets.size()); }
  int GetTreeCount() const { return static_cast<int>(m_Trees.size()); }
  // The massive of the finished forest (null before FinishAdding).
  TreeMassive* GetMassive() const { return m_Massives.empty() ? nullptr : m_Massives[0].get(); }

 private:
  void CreateTreeTypes(const KWTreesProperties& properties);
  void LoadForests(const KWForest& forests);
  void RequireFinished() const;
  void RequireOpen() const;

  std::vector<std::unique_ptr<TreeMassive>> m_Massives;
  std::vector<std::unique_ptr<Tree>> m_Trees;
  std::map<std::string, int> m_SetIndex;
  std::map<std::string, int> m_TreeIndex;
  std::vector<std::vector<int>> m_Sets;
  std::vector<ST_INSTANCE> m_Instances;
  std::map<std::string, std::vector<ST_INSTANCE>> m_Groups;
  bool m_bFinished = false;
  bool m_bHiddenCircle = false;
  D3DXVECTOR3 m_vHiddenCentre{0, 0, 0};
  float m_fHiddenRadius = 200.0f;
};

}  // namespace NForest
