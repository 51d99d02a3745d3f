// The model cache: one model per name with the flags of its first load, reference counts,
// deletion at the last release, failed loads, and device resets.
#include "mesh/MO3DManager.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "core/GameException.h"
#include "mesh/GdlModel.h"
#include "tests/core/FileSystemTestEnv.h"
#include "tests/mesh/GdlFixture.h"

using namespace nGdlTest;

namespace {

class MO3DManagerTest : public ::testing::Test {
 protected:
  void TearDown() override { KillSingleton<CMO3DManager>(); }

  std::string Write(const std::string& name, float trackX) {
    ST_GDL_MODEL_DESC desc;
    desc.m_Nodes = {StaticQuad("quad", -1, -1, 1, 1)};
    desc.m_Track = {trackX, 0, 0};
    return WriteModel(m_Files.Dir(), name, desc);
  }

  CFileSystemEnv m_Files;
  CMO3DManager* m_pCache = CSingleton<CMO3DManager>::Instance();
};

}  // namespace

TEST_F(MO3DManagerTest, ANameIsLoadedOnceWithTheFlagsOfItsFirstRequest) {
  const std::string name = Write("shared", 1);
  CGdlModel* first = m_pCache->Get(name, GDL_KEEP_GEOMETRY | GDL_NO_TEXTURES);
  CGdlModel* second = m_pCache->Get(name, GDL_DEVICE_BUFFERS);
  EXPECT_EQ(first, second);
  EXPECT_EQ(first->GetLoadFlags(), GDL_KEEP_GEOMETRY | GDL_NO_TEXTURES);
  EXPECT_EQ(first->m_nRefCount, 2);
  EXPECT_EQ(m_pCache->GetCount(), 1u);
  m_pCache->Release(name);
  EXPECT_EQ(first->m_nRefCount, 1);
  m_pCache->Release(name);
  EXPECT_EQ(m_pCache->GetCount(), 0u);
}

TEST_F(MO3DManagerTest, AfterTheLastReleaseTheNextRequestReadsTheFileAgain) {
  const std::string name = Write("reread", 1);
  EXPECT_FLOAT_EQ(m_pCache->Get(name, GDL_KEEP_GEOMETRY)->m_Track.at(0).x, 2.0f);
  m_pCache->Release(name);
  m_pCache->Release(name);  // no longer cached: ignored
  m_pCache->Release("never loaded");
  EXPECT_EQ(m_pCache->GetCount(), 0u);
  Write("reread", 5);
  EXPECT_FLOAT_EQ(m_pCache->Get(name, GDL_KEEP_GEOMETRY)->m_Track.at(0).x, 10.0f);
  m_pCache->Release(name);
}

TEST_F(MO3DManagerTest, AFailedLoadLeavesTheCacheUnchanged) {
  WriteBytes(m_Files.Dir() + "broken.gdl", {'G', 'M', 'D', 'L', 0, 0});
  EXPECT_THROW(m_pCache->Get(m_Files.Dir() + "broken", GDL_KEEP_GEOMETRY), CGameException);
  EXPECT_EQ(m_pCache->GetCount(), 0u);
}

TEST_F(MO3DManagerTest, ADeviceResetReloadsOnlyModelsWithDeviceBuffers) {
  // An empty cache has nothing to do.
  m_pCache->OnLostDevice();
  m_pCache->OnResetDevice();

  // A model kept only in memory does not need its file again.
  const std::string kept = Write("kept", 1);
  m_pCache->Get(kept, GDL_KEEP_GEOMETRY);
  std::filesystem::remove(kept + ".gdl");
  m_pCache->OnLostDevice();
  EXPECT_NO_THROW(m_pCache->OnResetDevice());
  m_pCache->Release(kept);

  // A model with device buffers reads its file again; a file gone by then is named.
  const std::string drawn = Write("drawn", 1);
  m_pCache->Get(drawn, GDL_DEVICE_BUFFERS | GDL_NO_TEXTURES);
  m_pCache->OnLostDevice();
  m_pCache->OnResetDevice();
  std::filesystem::remove(drawn + ".gdl");
  m_pCache->OnLostDevice();
  std::string message;
  RecordMissingFiles([&] {
    try {
      m_pCache->OnResetDevice();
    } catch (const CGameException& e) {
      message = e;
    }
  });
  EXPECT_EQ(message.rfind("Невозможно открыть файл - " + drawn + "\n", 0), 0u) << message;
  m_pCache->Release(drawn);
}
