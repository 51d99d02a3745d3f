// The tufts' effect wrapper and geometry: the ".ef" file before the ".fx" one and probed
// quietly, failures naming the effect with the compiler's messages, the three matrices,
// the declaration shared by all geometries, and the streams of an indexed-data draw.
#include "terrain/InctancedGrass/EffectFactory.h"

#include <gtest/gtest.h>

#include <string>

#include "render/RenderDevice.h"
#include "terrain/InctancedGrass/GrassObject.h"
#include "terrain/InctancedGrass/InstancedGeometry.h"
#include "tests/core/FileSystemTestEnv.h"
#include "tests/render/RenderTestEnv.h"

namespace {

// A small effect with one technique of the given name and the three matrices except the
// one left out.
std::string FactoryTestEffect(const std::string& technique, const std::string& without = "") {
  std::string text;
  // The names are compared by text, as one side is a std::string. A matrix left out is not
  // declared at all, so setting it by name fails.
  for (const char* matrix : {"g_mWorld", "g_mViewProj", "g_mView"})
    if (without != matrix) text += std::string("float4x4 ") + matrix + ";\n";
  // The technique's name is the mark by which a test tells which of two files was loaded.
  return text + "technique " + technique + R"( { pass P0 { VertexShader = FactoryVS; } }
vertex_shader FactoryVS {
  void main() { gl_Position = iPosition; }
}
)";
}

// Supplies a device and a small set of effect files. A test adds its files first, mounts them, and
// then loads them by name without an extension.
class GrassEffectFactoryTest : public ::testing::Test {
 protected:
  void SetUp() override { REQUIRE_DEVICE(m_Env); }
  CRenderTestEnv m_Env{32, 32};
};

TEST_F(GrassEffectFactoryTest, TheEfFileComesFirstAndIsProbedQuietly) {
  m_Env.Add("both.ef", FactoryTestEffect("FromEf"))
      .Add("both.fx", FactoryTestEffect("FromFx"))
      .Add("fxonly.fx", FactoryTestEffect("FromFx"))
      .Add("broken.fx", "technique T { pass P0 { VertexShader = BrokenVS; } }\n"
                        "vertex_shader BrokenVS { void main() { gl_Position = undeclaredThing; } }\n");
  m_Env.Mount();
  EffectFactory both(g_pD3DDevice);
  EXPECT_EQ(both.LoadEffect("both"), 0);
  EXPECT_NE(both.GetD3DEffect()->GetTechniqueByName("FromEf"), nullptr);
  EffectFactory fxOnly(g_pD3DDevice);
  // There is no "fxonly.ef", and looking for it must not be reported as a missing file, since
  // falling back to ".fx" is a normal path.
  const std::vector<std::string> missing = RecordMissingFiles([&] { fxOnly.LoadEffect("fxonly"); });
  // The streamed part is evaluated only when the check fails, that is when the list has an entry,
  // so front() is never called on an empty list.
  EXPECT_TRUE(missing.empty()) << missing.front();
  EXPECT_NE(fxOnly.GetD3DEffect()->GetTechniqueByName("FromFx"), nullptr);

  const struct {
    const char* name;
    const char* detail;
  } failures[] = {{"nowhere", ""}, {"broken", "undeclaredThing"}};
  for (const auto& f : failures) {
    EffectFactory factory(g_pD3DDevice);
    std::string text;
    // A report of a missing file is expected here, so the recorded names are dropped; only the
    // exception's text matters.
    RecordMissingFiles([&] { text = GameExceptionText([&] { factory.LoadEffect(f.name); }); });
    EXPECT_NE(text.find(std::string("Ошибка при создании эффекта из файла - ") + f.name + ". Описание ошибки: \n"),
              std::string::npos)
        << text;
    // For "broken" this is the undeclared identifier from the shader, which reaches the text only
    // if the compiler's own message is passed on.
    EXPECT_NE(text.find(f.detail), std::string::npos) << text;
    // A failed load leaves no effect object behind.
    EXPECT_EQ(factory.GetD3DEffect(), nullptr);
  }
}

TEST_F(GrassEffectFactoryTest, SetMatricesSetsAllThreeAndReportsTheFirstFailure) {
  m_Env.Add("all.fx", FactoryTestEffect("T")).Add("noworld.fx", FactoryTestEffect("T", "g_mWorld"));
  m_Env.Mount();
  D3DXMATRIX m[3];
  // The x translations are 1, 2 and 3, so the _41 read back tells which argument reached which
  // parameter: 2 for g_mViewProj and 3 for g_mView.
  for (int i = 0; i < 3; ++i) D3DXMatrixTranslation(&m[i], static_cast<float>(i + 1), 0, 0);
  for (const char* name : {"all", "noworld"}) {
    EffectFactory factory(g_pD3DDevice);
    factory.LoadEffect(name);
    const HRESULT hr = factory.SetMatrices(&m[0], &m[1], &m[2]);
    // One check for both effects: success is wanted for "all" and failure for "noworld", whose
    // first matrix cannot be set.
    EXPECT_EQ(SUCCEEDED(hr), std::string(name) == "all") << name;
    D3DXMATRIX read;
    ASSERT_EQ(factory.GetD3DEffect()->GetMatrix("g_mViewProj", &read), D3D_OK);
    EXPECT_EQ(read._41, 2.0f) << name << ": the later matrices are set after a failure";
    ASSERT_EQ(factory.GetD3DEffect()->GetMatrix("g_mView", &read), D3D_OK);
    EXPECT_EQ(read._41, 3.0f) << name;
  }
}

TEST_F(GrassEffectFactoryTest, GeometriesShareOneDeclarationAndSetAnIndexedDataFrequency) {
  const D3DVERTEXELEMENT9 elements[] = {{0, 0, D3DDECLTYPE_FLOAT4, 0, D3DDECLUSAGE_POSITION, 0},
                                        {0, 16, D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_NORMAL, 0},
                                        {0, 28, D3DDECLTYPE_FLOAT2, 0, D3DDECLUSAGE_TEXCOORD, 0},
                                        D3DDECL_END()};
  // The sizes passed below follow from the layout: 16 + 12 + 8 = 36 bytes a vertex, 108 for three,
  // and 6 for three 16-bit indices. The element count of 4 includes the end marker.
  const GrassObject::SVertex vertices[3] = {};
  const std::uint16_t indices[3] = {0, 1, 2};
  // Held by pointer so that it can be destroyed in the middle of the test while the second
  // geometry lives on.
  auto first = std::make_unique<InstancedGeometry>(g_pD3DDevice, 1, elements, 4, vertices, 108, indices, 6);
  IDirect3DVertexDeclaration9* shared = InstancedGeometry::GetDeclaration();
  ASSERT_NE(shared, nullptr);
  EXPECT_EQ(InstancedGeometry::GetStride(), 36u);
  InstancedGeometry second(g_pD3DDevice, 1, elements, 4, vertices, 108, indices, 6);
  EXPECT_EQ(InstancedGeometry::GetDeclaration(), shared);
  EXPECT_EQ(InstancedGeometry::GetLiveCount(), 2);

  second.SetSource(7);
  UINT setting = 0;
  ASSERT_EQ(g_pD3DDevice->GetStreamSourceFreq(0, &setting), D3D_OK);
  // The flag and the instance count share one value: the indexed geometry is to be repeated 7
  // times by the next draw.
  EXPECT_EQ(setting, D3DSTREAMSOURCE_INDEXEDDATA | 7u);
  IDirect3DVertexBuffer9* bound = nullptr;
  UINT offset = 1, stride = 0;
  ASSERT_EQ(g_pD3DDevice->GetStreamSource(0, &bound, &offset, &stride), D3D_OK);
  EXPECT_EQ(bound, second.GetVertexBuffer());
  EXPECT_EQ(stride, 36u);
  // GetStreamSource adds a reference to the buffer it returns, which has to be given back or the
  // buffer would outlive its geometry.
  if (bound != nullptr) bound->Release();
  second.ResetSource();
  ASSERT_EQ(g_pD3DDevice->GetStreamSourceFreq(0, &setting), D3D_OK);
  // 1 is the device's default frequency; a setting left over would turn later ordinary draws into
  // instanced ones.
  EXPECT_EQ(setting, 1u);

  // Releasing the first keeps the declaration for the second; the last one frees it.
  first->Release();
  EXPECT_EQ(InstancedGeometry::GetDeclaration(), shared);
  // The destructor runs after an explicit Release, and the two together must take off only one:
  // the live count goes from 2 to 1, not to 0, which would free the declaration under the second
  // geometry.
  first.reset();
  EXPECT_EQ(InstancedGeometry::GetLiveCount(), 1);
  second.Release();
  EXPECT_EQ(InstancedGeometry::GetDeclaration(), nullptr);
  EXPECT_EQ(InstancedGeometry::GetLiveCount(), 0);
}

}  // namespace
