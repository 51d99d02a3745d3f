#pragma once
// Writes the forest file (name + ".fst") of every forest of the world configuration whose
// file cannot be opened, growing clusters of trees of the forest's tree set inside the
// forest's outline (name + ".dat"). The world's forest runs it before it loads the files.
//
// Files: a missing forest file is written to the output folder (by default the
// executable's directory + "Resource/Forests/"); the outline is read through the file
// system (the archives hold the demo outlines) and, when it is not there, from the outline
// folder (by default the output folder). The random draws are seeded before each forest,
// so the same configuration and outline always give the same bytes.
//
// A forest that cannot be generated (a bad name, tree set or outline, a start point
// outside the outline) is refused with a message naming it on the console output; no file
// is written for it and the other forests go on.
#include <string>
#include <vector>

#include "core/GameObject.h"
#include "script/CfgEntries.h"
#include "terrain/ForestOutline.h"
#include "terrain/Link.h"

class CForestsCreator : public CGameObject {
 public:
  static constexpr int MAX_TYPES_PER_CLASS = 100;
  static constexpr std::size_t MAX_CLUSTERS = 10000;
  static constexpr std::size_t MAX_WORK = 10000;
  static constexpr int TEMPLATE_COUNT = 37;
  static constexpr unsigned DEFAULT_SEED = 20061;
  // Spacing sizes (after scaling) above this are refused: they would make the candidate
  // lists unbounded.
  static constexpr float MAX_SIZE = 1000.0f;

  CForestsCreator();
  ~CForestsCreator() noexcept(false) override;

  // Checks every forest of CReadCfg's forest list and generates the missing files. True
  // when every forest has its file afterwards.
  bool Run();
  // Generates the file of one forest with its tree set from CReadCfg. False (and the
  // reason in GetError) when the forest is refused.
  bool Generate(const ST_CFG_FOREST& forest);

  void SetOutputDirectory(const std::string& folder) { m_sOutputDir = folder; }
  const std::string& GetOutputDirectory() const { return m_sOutputDir; }
  void SetOutlineDirectory(const std::string& folder) { m_sOutlineDir = folder; }
  void SetSeed(unsigned seed) { m_nSeed = seed; }
  const std::string& GetError() const { return m_sError; }
  // The trees placed by the last Generate (every tree of every cluster).
  std::size_t GetPlacedCount() const { return m_nPlaced; }
  const std::vector<CLink>& GetClusters() const { return m_Clusters; }
  // The number of work-list entries of size class cls (0..2) of the last Generate.
  std::size_t GetWorkCount(int cls) const { return m_Work[cls].size(); }

  // The executable's directory (as CConfig holds it) + "Resource/Forests/".
  static std::string DefaultOutputDirectory();

 private:
  struct ST_OUTLINE_TYPE {
    int m_nClass = 0;       // 0..2
    int m_nIndexInClass = 0;
    float m_fShare = 0.0f;
  };

  void DoGenerate(const ST_CFG_FOREST& forest);
  void TakeTypes(const ST_CFG_FOREST& forest, const std::vector<ST_CFG_TREE_TYPE>& set);
  void FillWorkLists(unsigned treeCount);
  CLink BuildCluster();
  void PlaceInCluster(CLink& link, int k, const int* list, int listLength);
  bool PlaceFirstCluster(float x, float z);
  void Grow();
  bool TryAround(const CLink& anchor, CLink& link);
  bool Fits(const CLink& link) const;
  void Accept(const CLink& link);
  void WriteFile(const std::string& name);
  void Progress(const std::string& text) const;

  std::string m_sOutputDir;
  std::string m_sOutlineDir;
  unsigned m_nSeed = DEFAULT_SEED;
  std::string m_sError;
  std::string m_sFileName;  // of the forest being generated, for the messages

  std::vector<ST_FOREST_TREE_TYPE> m_Types[3];
  std::vector<ST_OUTLINE_TYPE> m_OutlineTypes;
  CForestOutline m_Outline;
  std::vector<int> m_Work[3];  // indices into m_Types of the class
  std::size_t m_nCursor[3] = {};
  std::vector<CLink> m_Clusters;
  std::vector<bool> m_Open;
  std::size_t m_nPlaced = 0;

  // Placed trees by grid cell, for the spacing test between clusters.
  struct ST_PLACED {
    float m_fX, m_fZ, m_fS2;
  };
  std::vector<std::vector<ST_PLACED>> m_Grid;
  float m_fCell = 1.0f;
  float m_fGridX = 0.0f, m_fGridZ = 0.0f;
  int m_nGridW = 0, m_nGridH = 0;
  void ResetGrid();
  int CellOf(float x, float z) const;
};
