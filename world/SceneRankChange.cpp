#include "world/SceneRankChange.h"

#include "core/Collector.h"
#include "core/Input.h"
#include "core/Singleton.h"
#include "core/TruncateToInt.h"
#include "mesh/CreateMeshObject.h"
#include "mesh/ParticleSystem.h"
#include "mesh/SimpleAnimation.h"
#include "mesh/UnitShadow.h"
#include "script/Function.h"
#include "script/LuaArrayRecords.h"
#include "script/Table.h"
#include "script/TableGet.h"
#include "world/Hero.h"
#include "world/SceneRankChangePlayAnimSound.h"

SceneRankChange::SceneRankChange(CScene* parentScene, CCollector* objects)
    : CScene(parentScene), m_pObjects(objects) {
  m_sName = "Подсцена смены звания Героя";
  CHero* hero = CHero::Instance();
  hero->UpdateNow();

  const nScript::Table heroEntry = nScript::Table("Hero").GetTable(hero->GetName().c_str());
  const std::string skin = heroEntry.GetString("CurSkin");
  const nScript::Table skinEntry = heroEntry.GetTable("Skins").GetTable(skin.c_str());
  const nScript::Table clip = skinEntry.GetTable("Animation").GetTable("RankChange");
  const nScript::Table glow = skinEntry.GetTable("RankChangeGlow");

  ST_ANIM_RANGE range;
  range.m_sName = clip.GetString(1);
  range.m_nFirst = TruncateToInt(clip.GetNumber(2));
  range.m_nLast = TruncateToInt(clip.GetNumber(5));
  CBaseMeshObject3D* mesh = CreateMeshObject(range.m_sName, "Creature", 1);
  m_pAnimation = new CSimpleAnimation(range, mesh, true);
  m_pObjects->AddObject(m_pAnimation);

  m_pAnimSound = new SceneRankChangePlayAnimSound(m_pAnimation);

  m_pAnimation->m_vPreviousPosition = m_pAnimation->m_vPosition;
  m_pAnimation->m_vPosition = hero->m_vPosition;
  m_pAnimation->m_vRotation = hero->m_vRotation;
  m_pAnimation->m_vScale = D3DXVECTOR3(2.0f, 2.0f, 2.0f);
  m_pAnimation->m_bPositionDirty = true;
  m_pAnimation->m_bRotationDirty = true;
  m_pAnimation->m_bScaleDirty = true;
  m_pAnimation->UpdateNow();
  m_pAnimation->m_bOwnTransform = true;

  m_pShadow = new CUnitShadow(m_pAnimation->GetMesh(), m_pAnimation, true, "unitToShadow");
  m_pObjects->AddObject(m_pShadow);

  for (nScript::Table::iterator it(glow.begin()); it != glow.end(); ++it) {
    const nScript::Table burst = *it;
    auto* particles = new NParticleSystem::CParticleSystem("BloodPS", nullptr, false);
    particles->LoadFromFile(burst.GetString(4));
    particles->Start(static_cast<unsigned>(TruncateToInt(burst.GetNumber(1))), 0.0f);
    D3DXVECTOR3 position = hero->m_vPosition;
    position.y += burst.GetNumber(2);
    particles->SetPosition(position);
    m_pObjects->AddObject(particles);
  }

  hero->Hide();
}

SceneRankChange::~SceneRankChange() noexcept(false) {
  m_pObjects->DeleteOwnedObjects();
  delete m_pAnimSound;
  m_pAnimSound = nullptr;
}

void SceneRankChange::Update(float elapsedMs) {
  CScene::Update(elapsedMs);
  if (m_pAnimation == nullptr || !m_pAnimation->m_bFinished) return;
  m_pAnimation->Hide();
  m_pAnimation = nullptr;
  CHero::Instance()->Show();
  // The release may delete this sub-scene: nothing of it is touched afterwards.
  CScene* parent = m_pParentScene;
  if (parent != nullptr) parent->ReleaseSubScene();
  nScript::Function("FuncLevel").CallUnbound(0);
}

void SceneRankChange::OnFrame() {
  if (CSingleton<CInput>::m_instance != nullptr) CSingleton<CInput>::m_instance->ClearKeys();
}
