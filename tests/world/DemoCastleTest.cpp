// The border manager over the demo content on the offscreen device: the castle records of
// "Continent1Castles.dat" give the border of "Continent1Borders" its castle, made from the
// generated models, and the hero walking to the castle stands in its border.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/FileSystemArchive.h"
#include "core/KeywordScanner.h"
#include "core/UsualCollector.h"
#include "mesh/MO3DManager.h"
#include "script/ReadCfg.h"
#include "tests/render/RenderTestEnv.h"
#include "tests/script/ScriptTestEnv.h"
#include "tests/support/ContentFile.h"
#include "tests/support/TempDir.h"
#include "world/Border.h"
#include "world/BorderManager.h"
#include "world/Castle.h"
#include "world/Hero.h"

namespace {

// The archive name of a staged file: lower case.
std::string DemoCastleArchiveName(std::string name) {
  for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return name;
}

}  // namespace

TEST(DemoCastleTest, TheBorderManagerMakesTheDemoCastleAndFindsTheHeroInItsBorder) {
  CRenderTestEnv env(32, 32);
  REQUIRE_DEVICE(env);
  const std::filesystem::path stage = std::filesystem::path(CORVANEX_BINARY_DIR) / "content-stage";
  for (const std::filesystem::directory_entry& file : std::filesystem::directory_iterator(stage)) {
    const std::string name = file.path().filename().string();
    if (name.rfind("Castle", 0) == 0 || name.rfind("Continent1Borders", 0) == 0 || name.rfind("mdl", 0) == 0 ||
        name == "Creature.fx")
      env.Add(DemoCastleArchiveName(name), ReadWholeFile(file.path()));
  }
  env.Mount();
  auto scripts = std::make_unique<fs::FileSystemArchive>();
  CScriptEnv lua;
  auto collector = std::make_unique<CUsualCollector>();
  CBorder::Register(collector.get());

  const std::string records = ContentFile("Continent1Castles.dat");
  KeywordScanMemory(records.data(), static_cast<int>(records.size()), "Continent1Castles.dat");
  ASSERT_EQ(yylex(), TK_CASTLES);
  CReadCfg* config = CSingleton<CReadCfg>::Instance();
  config->m_Castles.Read();
  auto* hero = new CHero("Warrior", collector.get());
  hero->SetPosition({-570, 0, 60});

  auto* manager = new CBorderManager(collector.get());
  std::vector<CCastle*> castles;
  for (CUpdateObject* object : collector->GetObjects()) {
    if (auto* castle = dynamic_cast<CCastle*>(object)) castles.push_back(castle);
  }
  ASSERT_EQ(castles.size(), 1u);
  EXPECT_EQ(castles[0]->GetCentre(), D3DXVECTOR2(40, 40));
  ASSERT_NE(castles[0]->GetSecondModel(), nullptr);
  EXPECT_FLOAT_EQ(castles[0]->GetSecondModel()->m_vPosition.z, 47.0f);
  ASSERT_EQ(manager->GetBorders().size(), 1u);
  EXPECT_EQ(manager->GetBorders()[0]->GetBorderName(), "RavenHold");

  // From the hero's start outside every border to the castle's gate inside RavenHold's.
  const struct {
    float x, z;
    const char* border;
  } walk[] = {{-570, 60, ""}, {40, 47, "RavenHold"}, {40, 80, ""}};
  for (const auto& step : walk) {
    hero->SetPosition({step.x, 0, step.z});
    manager->AfterFixedUpdates(1);
    EXPECT_EQ(manager->GetHeroBorderName(), step.border) << step.x << ", " << step.z;
  }

  collector->DeleteOwnedObjects();
  KillSingleton<CReadCfg>();
  KillSingleton<CMO3DManager>();
}
