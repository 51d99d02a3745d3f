// Effects on the offscreen device: textures an effect file names itself, shared and
// private effects, bindings over a device reset and over animation frames, the file
// lookup and its error texts, and the demo content's effects.
#include "render/Effect.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/AnsiLower.h"
#include "render/EffectManager.h"
#include "render/Texture.h"
#include "tests/render/ImageFixture.h"
#include "tests/render/RenderTestEnv.h"

namespace {

// tDiffuse/sDiffuse and tMask/sMask are pairs; tFree has no string; sOld belongs to a
// commented-out declaration; tAfter comes after the first technique.
constexpr const char* kPairEffect = R"(
texture tDiffuse;
string sDiffuse = "red.tga";
Texture tMask;            // the keyword in another case
string sMask = "blue.tga";
texture tFree;
// texture tOld;
string sOld = "missing.tga";
float fValue = 1.5;
float4x4 mWorld;
technique T0 { pass P0 { Texture[0] = <tDiffuse>; } }
texture tAfter;
string sAfter = "red.tga";
)";

// tExtra has no matching string, so creating this effect loads no texture. Tests that need one
// bound set it by hand.
constexpr const char* kPlainEffect = R"(
texture tExtra;
float fValue = 2.0;
float4x4 mWorld;
technique T0 { pass P0 { Texture[0] = <tExtra>; } }
)";

// The texture name is a pattern, not a file in the archive: it stands for the two frames
// frame000.tga and frame001.tga that SetUp adds.
constexpr const char* kAnimatedEffect = R"(
texture tAnim;
string sAnim = "a_2_1_frame.tga";
technique T0 { pass P0 { Texture[0] = <tAnim>; } }
)";

class EffectTest : public ::testing::Test {
 protected:
  void SetUp() override {
    REQUIRE_DEVICE(m_Env);
    // missing.tga is left out on purpose, so a lookup of it would be recorded. both.fx and both.ef
    // differ in the value of fWhich, which tells the test which of them was opened.
    m_Env.Add("pair.fx", kPairEffect)
        .Add("plain.fx", kPlainEffect)
        .Add("animated.fx", kAnimatedEffect)
        .Add("bad.fx", "float fOk = 1;\nint nBad = ;\ntechnique T { pass P {} }\n")
        .Add("both.fx", "float fWhich = 1; technique T { pass P {} }")
        .Add("both.ef", "float fWhich = 2; technique T { pass P {} }")
        .Add("red.tga", MakeSolidTga(4, 4, 0xFFFF0000u))
        .Add("blue.tga", MakeSolidTga(4, 4, 0xFF0000FFu))
        .Add("frame000.tga", MakeSolidTga(2, 2, 0xFF101010u))
        .Add("frame001.tga", MakeSolidTga(2, 2, 0xFF202020u));
    m_Env.Mount();
    m_pManager = EffectManager::Instance();
    m_pCache = CSingleton<CManager<CTextureNode>>::Instance();
  }

  // The texture the effect holds for the parameter (the reference taken is given back).
  static IDirect3DBaseTexture9* Bound(CEffect* effect, const char* parameter) {
    // GetTexture adds a reference. It is released at once, so the returned pointer is good for
    // comparing while the effect still holds the texture, and must not be released again.
    IDirect3DBaseTexture9* texture = nullptr;
    effect->GetD3DXEffect()->GetTexture(parameter, &texture);
    if (texture != nullptr) texture->Release();
    return texture;
  }

  CRenderTestEnv m_Env{64, 64};
  EffectManager* m_pManager = nullptr;
  CManager<CTextureNode>* m_pCache = nullptr;
};

}  // namespace

TEST_F(EffectTest, TexturePairsAreLoadedBoundAndOwned) {
  CEffect* effect = nullptr;
  const std::vector<std::string> missing = RecordMissingFiles([&] { effect = m_pManager->CreateChangable("pair"); });
  // The streamed text is evaluated when the check fails, so front() is not called on an empty
  // vector.
  EXPECT_TRUE(missing.empty()) << missing.front();  // neither "pair.ef" nor missing.tga is looked for
  ASSERT_NE(effect, nullptr);

  // Of the declared textures just tDiffuse and tMask have a string before the first technique.
  // This is an ASSERT because the lines below index bindings 0 and 1.
  ASSERT_EQ(effect->GetBindingCount(), 2u);
  EXPECT_EQ(effect->GetOwnTextureCount(), 2u);
  EXPECT_EQ(m_pCache->GetCount(), 2u);
  const CEffect::ST_BINDING& diffuse = effect->GetBinding(0);
  EXPECT_EQ(effect->GetParameterByName(nullptr, "tDiffuse"), diffuse.m_hParameter);
  EXPECT_EQ(diffuse.m_pTexture->m_sName, "red.tga");
  EXPECT_EQ(Bound(effect, "tDiffuse"), diffuse.m_pTexture->GetD3DBaseTexture());
  EXPECT_EQ(effect->GetBinding(1).m_pTexture->m_sName, "blue.tga");
  EXPECT_EQ(Bound(effect, "tFree"), nullptr);
  EXPECT_EQ(Bound(effect, "tAfter"), nullptr);

  // The effect deletes what it loaded.
  effect->Release();
  // Both nodes leave the cache with the effect. The effect pointer and the diffuse reference are
  // dangling from here on and must not be used.
  EXPECT_EQ(m_pCache->GetCount(), 0u);
  EXPECT_EQ(m_pManager->GetChangableCount(), 0u);
}

TEST_F(EffectTest, SharedEffectsAreCountedAndReadOnly) {
  // Each GetShared adds a reference to the same object, and so does Clone. Three are taken here:
  // c's Release leaves two, a's leaves one with the effect still listed, and b's removes it.
  CEffect* a = m_pManager->GetShared("plain");
  CEffect* b = m_pManager->GetShared("plain");
  EXPECT_EQ(a, b);
  EXPECT_EQ(m_pManager->GetSharedCount(), 1u);
  CEffect* c = a->Clone();
  EXPECT_EQ(c, a);
  c->Release();

  const std::string refused = GameExceptionText([&] { a->SetFloat("fValue", 3.0f); });
  // rfind with position 0 compares the start of the text alone, so whatever the exception appends
  // after the effect's name does not matter.
  EXPECT_EQ(refused.rfind("Вызов недопустимой функции SetFloat in plain", 0), 0u) << refused;
  // The lambdas capture nothing, so they convert to plain function pointers and one loop can check
  // that each setter throws.
  for (auto call : std::vector<void (*)(CEffect*)>{
           [](CEffect* e) { e->SetInt("fValue", 1); },
           [](CEffect* e) { e->SetString("fValue", "x"); },
           [](CEffect* e) { const D3DXVECTOR4 v(1, 2, 3, 4); e->SetVector("fValue", &v); },
           [](CEffect* e) { const float f = 1; e->SetValue("fValue", &f, sizeof f); },
           [](CEffect* e) { e->SetTexture("tExtra", nullptr); },
           [](CEffect* e) {
             D3DXMATRIX m;
             // The cast picks the SetMatrix overload that takes a std::string. It is valid because
             // a came from GetShared, not from CreateChangable.
             static_cast<EffectManager::_NonChangableEffect*>(e)->SetMatrix(std::string("mWorld"), &m);
           }}) {
    EXPECT_NE(GameExceptionText([&] { call(a); }).find("Вызов недопустимой функции"), std::string::npos);
  }
  // Matrices stay allowed: shared effects take per-object matrices.
  D3DXMATRIX m, back;
  D3DXMatrixTranslation(&m, 1, 2, 3);
  a->SetMatrix("mWorld", &m);
  a->GetMatrix("mWorld", &back);
  EXPECT_EQ(back, m);

  a->Release();
  EXPECT_EQ(m_pManager->GetSharedCount(), 1u);
  b->Release();
  EXPECT_EQ(m_pManager->GetSharedCount(), 0u);
  // With the last reference gone the name is unknown to the manager, so releasing by name throws
  // instead of being ignored.
  EXPECT_EQ(GameExceptionText([&] { m_pManager->Release("plain"); }),
            "Попытка удалить не загруженный ресурс с именем plain");
}

TEST_F(EffectTest, PrivateEffectsAreIndependent) {
  CEffect* a = m_pManager->CreateChangable("plain");
  // Unlike a shared effect, whose Clone returns the same object, a changeable one yields a second
  // effect. Setting fValue to 7 in a must leave b at the 2.0 from the file.
  CEffect* b = a->Clone();
  EXPECT_NE(a, b);
  EXPECT_EQ(m_pManager->GetChangableCount(), 2u);
  a->SetFloat("fValue", 7.0f);
  float fa = 0, fb = 0;
  EXPECT_EQ(a->GetFloat("fValue", &fa), D3D_OK);
  EXPECT_EQ(b->GetFloat("fValue", &fb), D3D_OK);
  EXPECT_EQ(fa, 7.0f);
  EXPECT_EQ(fb, 2.0f);

  // One binding per parameter.
  CTexture red("red.tga", 0), blue("blue.tga", 0);
  // The second call must replace the first binding, not add one. red and blue are locals declared
  // after the effects were made, and both effects are released before they are destroyed.
  a->SetTexture("tExtra", &red);
  a->SetTexture("tExtra", &blue);
  EXPECT_EQ(a->GetBindingCount(), 1u);
  EXPECT_EQ(Bound(a, "tExtra"), blue.GetD3DBaseTexture());
  a->Release();
  b->Release();
  EXPECT_EQ(m_pManager->GetChangableCount(), 0u);
}

TEST_F(EffectTest, BindingsComeBackAfterADeviceReset) {
  // The two effects cover both ways to get a binding: pair loads its textures from its own
  // strings, while plain is given one by the caller.
  CEffect* shared = m_pManager->GetShared("pair");
  CEffect* own = m_pManager->CreateChangable("plain");
  CTexture extra("blue.tga", 0);
  own->SetTexture("tExtra", &extra);

  PlatformSimulateDeviceLoss(g_pD3DDevice);
  // The result of this call is dropped; the next one must report that the device is lost but ready
  // for Reset.
  g_pD3DDevice->TestCooperativeLevel();
  ASSERT_EQ(g_pD3DDevice->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
  // Direct3D 9 refuses Reset while default-pool resources are alive, so textures and effects get
  // the loss call before it. Afterwards the cache goes first, so that the effects find restored
  // textures to bind.
  m_pCache->OnLostDevice();
  m_pManager->OnLostDevice();
  ASSERT_EQ(g_pD3DDevice->Reset(&m_Env.m_Params), D3D_OK);
  m_pCache->OnResetDevice();
  m_pManager->OnResetDevice();

  const CEffect::ST_BINDING& diffuse = shared->GetBinding(0);
  // Without this check two null pointers would compare equal below and hide a texture that was not
  // restored.
  ASSERT_NE(diffuse.m_pTexture->GetD3DBaseTexture(), nullptr);
  EXPECT_EQ(Bound(shared, "tDiffuse"), diffuse.m_pTexture->GetD3DBaseTexture());
  EXPECT_EQ(Bound(shared, "tMask"), shared->GetBinding(1).m_pTexture->GetD3DBaseTexture());
  // Including a texture set after creation.
  ASSERT_NE(extra.GetD3DBaseTexture(), nullptr);
  EXPECT_EQ(Bound(own, "tExtra"), extra.GetD3DBaseTexture());
  own->Release();
  shared->Release();
}

TEST_F(EffectTest, AnimatedTexturesAreBoundAgainWhenTheirFrameChanges) {
  CEffect* effect = m_pManager->CreateChangable("animated");
  CTexture* anim = effect->GetBinding(0).m_pTexture;
  ASSERT_EQ(anim->GetFrameCount(), 2u);
  EXPECT_EQ(Bound(effect, "tAnim"), anim->GetNode(0)->GetD3DTexture(0));
  // 34 ms is past one frame of 33.3 ms and short of two (66.7 ms), so the animation moves from
  // frame 0 to frame 1 exactly once.
  TextureUpdator::Instance()->Update(34.0f);  // one frame of 33.3 ms
  ASSERT_TRUE(anim->IsChanged());
  EXPECT_EQ(Bound(effect, "tAnim"), anim->GetNode(0)->GetD3DTexture(0));  // not yet
  // Advancing the animation leaves the old frame bound until the effect's Update runs. A time step
  // of 0 is enough for it to bind the new one.
  effect->Update(0.0f);
  EXPECT_EQ(Bound(effect, "tAnim"), anim->GetNode(1)->GetD3DTexture(1));
  effect->Release();
  EXPECT_EQ(TextureUpdator::Instance()->GetCount(), 0u);
}

TEST_F(EffectTest, FileLookupAndErrors) {
  // ".ef" comes first.
  CEffect* both = m_pManager->CreateChangable("both");
  // Starts at 0, which neither file holds (1 in the .fx, 2 in the .ef), so a failed read cannot
  // pass for a found file.
  float which = 0;
  both->GetFloat("fWhich", &which);
  EXPECT_EQ(which, 2.0f);
  both->Release();

  // Neither file: one missing-file report (the ".fx"), then the engine's message.
  std::string text;
  // The inner call catches the exception and keeps its text, so the outer one returns normally
  // with the list of missing files.
  const std::vector<std::string> missing =
      RecordMissingFiles([&] { text = GameExceptionText([&] { m_pManager->GetShared("absent"); }); });
  EXPECT_EQ(missing, std::vector<std::string>{"absent.fx"});
  EXPECT_EQ(text.rfind("Ошибка при открытии эффект-файла - absent", 0), 0u) << text;
  EXPECT_EQ(m_pManager->GetSharedCount(), 0u);

  // A file that does not parse: the message, then the parser's with the line.
  text = GameExceptionText([&] { m_pManager->CreateChangable("bad"); });
  // The error is in "int nBad = ;", the second line of bad.fx. The parser's own wording after the
  // line number is not compared.
  EXPECT_EQ(text.rfind("Ошибка при создании эффекта из файла - bad. Описание ошибки: \n(line 2): ", 0), 0u) << text;
  EXPECT_EQ(m_pManager->GetChangableCount(), 0u);
}

TEST_F(EffectTest, TheDemoContentEffectsLoad) {
  const std::filesystem::path content = std::filesystem::path(CORVANEX_SOURCE_DIR) / "content";
  // A second archive of the content's effects and textures, mounted over the test's own.
  CFileSystemEnv files;
  CArchiveFixture archive(1);
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(content)) {
    if (!entry.is_regular_file()) continue;
    // Stored lower-cased, as the archive builder stores them.
    std::string relative = std::filesystem::relative(entry.path(), content).generic_string();
    AnsiLowerInPlace(relative);
    const std::string extension = entry.path().extension().string();
    // The stem keeps the case it has on disk, unlike the archived path, and the comparisons with
    // "Default" and "Checkers" below depend on that.
    if (extension == ".fx") names.push_back(entry.path().stem().string());
    if (extension == ".fx" || extension == ".tga" || relative.rfind("textures/", 0) == 0) archive.Add(relative, ReadWholeFile(entry.path()));
  }
  // Pictures the build makes for the content (the continent's ground textures, the trees'
  // and the tufts' mip-mapped textures) are in the game's archive too.
  const std::filesystem::path made = std::filesystem::path(CORVANEX_BINARY_DIR) / "content-stage";
  for (const auto& entry : std::filesystem::directory_iterator(made)) {
    const std::string extension = entry.path().extension().string();
    if (!entry.is_regular_file() || (extension != ".tga" && extension != ".dds")) continue;
    // A file of this name at the top of the content folder takes precedence over the built one and
    // is already a candidate from the loop above.
    if (std::filesystem::exists(content / entry.path().filename())) continue;
    std::string relative = entry.path().filename().string();
    AnsiLowerInPlace(relative);
    archive.Add(relative, ReadWholeFile(entry.path()));
  }
  KillSingleton<CFileSystem>();
  files.WriteArchive(0, archive.Build());
  files.Mount();

  // Guards against a wrong or empty content folder, with which the loop below would pass without
  // checking anything.
  ASSERT_GE(names.size(), 7u);
  for (const std::string& name : names) {
    CEffect* effect = nullptr;
    // A throw fails the check but leaves effect null, so the loop moves on and the remaining
    // effects are still tried.
    EXPECT_NO_THROW(effect = m_pManager->GetShared(name)) << name;
    if (effect == nullptr) continue;
    UINT passes = 0;
    effect->Begin(&passes, 0);
    EXPECT_GE(passes, 1u) << name;
    effect->End();
    if (name == "Default") {
      int clear = 0;
      EXPECT_EQ(effect->GetInt("dwClearColor", &clear), D3D_OK);
      // The cast comes before the shift because an opaque colour is negative as an int: 0xFF000000
      // shifted right by 24 would give -1, not 0xFF.
      EXPECT_EQ(static_cast<unsigned>(clear) >> 24, 0xFFu);
    }
    if (name == "Checkers") {
      EXPECT_EQ(effect->GetOwnTextureCount(), 1u);
    }
    effect->Release();
  }
}
