#pragma once
// Banners without a device for the banner tests: troops of creatures on a hex field
// (CCreatureTestEnv), the glow's particle definition in a mounted archive, and a flag model
// without a file: a mesh of a chosen frame count whose box is the cloth's pick box raised to
// a pole, and whose box test is the ray against the box's twelve triangles.
#include <memory>
#include <string>
#include <vector>

#include "core/IntersectRayTriangle.h"
#include "core/Singleton.h"
#include "mesh/BaseMeshObject3D.h"
#include "render/CalcBoxCorners.h"
#include "render/Camera.h"
#include "tactic/Standard.h"
#include "tests/core/ArchiveFixture.h"
#include "tests/core/FileSystemTestEnv.h"
#include "tests/mesh/ParticleTestEnv.h"
#include "tests/tactic/CreatureTestEnv.h"

class CFlagTestMesh : public CBaseMeshObject3D {
 public:
  explicit CFlagTestMesh(int frames, bool* deleted = nullptr) : m_pDeleted(deleted) {
    m_nFrameCount = frames;
    CalcBoxCorners(D3DXVECTOR3(-1.3f, 0.0f, -0.5f), D3DXVECTOR3(1.2f, 15.0f, 0.3f), m_Box);
  }
  ~CFlagTestMesh() noexcept(false) override {
    if (m_pDeleted != nullptr) *m_pDeleted = true;
  }
  const D3DXVECTOR3* GetBoxCorners() override { return m_Box; }
  bool PickBox(const D3DXVECTOR3& origin, const D3DXVECTOR3& direction, const D3DXVECTOR3* corners) override {
    static const int faces[12][3] = {{0, 1, 3}, {0, 3, 2}, {4, 5, 7}, {4, 7, 6}, {0, 1, 5}, {0, 5, 4},
                                     {2, 3, 7}, {2, 7, 6}, {0, 2, 6}, {0, 6, 4}, {1, 3, 7}, {1, 7, 5}};
    for (const auto& f : faces) {
      if (IntersectRayTriangle(origin, direction, corners[f[0]], corners[f[1]], corners[f[2]])) return true;
    }
    return false;
  }
  void DrawPasses(int /*lod*/) override {}
  void DrawPassesCurrentLod() override {}

 private:
  D3DXVECTOR3 m_Box[8];
  bool* m_pDeleted;
};

class CStandardTestEnv : public CCreatureTestEnv {
 public:
  CStandardTestEnv() {
    CArchiveFixture archive;
    archive.Add("standardactive.psp", PspText());
    m_Files.WriteArchive(0, archive.Build());
    m_Files.Mount();
  }
  ~CStandardTestEnv() {
    // The banners leave before the creatures they follow.
    m_Standards.clear();
    KillSingleton<CCamera>();
  }

  // A troop of n creatures with clip sets, each on its own cell.
  CTacticTroop* Troop(int side, int n) {
    CTacticTroop* troop = CCreatureTestEnv::Troop(side, n);
    for (std::size_t i = 0; i < troop->m_live.GetCount(); ++i) {
      GiveSets(troop->m_live[i]);
      troop->m_live[i]->SetCell(static_cast<int>(40 + 3 * i));
    }
    return troop;
  }
  // A banner over a test flag of the frame count; kept until the environment ends.
  CStandard* Banner(CTacticTroop* troop, int frames = 120) {
    m_Standards.push_back(std::make_unique<CStandard>(new CFlagTestMesh(frames), troop, &m_pCurrent));
    return m_Standards.back().get();
  }
  static void Steps(CStandard* banner, int n) {
    for (int i = 0; i < n; ++i) banner->FixedUpdate();
  }

  CTacticTroop* m_pCurrent = nullptr;
  CFileSystemEnv m_Files;
  std::vector<std::unique_ptr<CStandard>> m_Standards;
};
