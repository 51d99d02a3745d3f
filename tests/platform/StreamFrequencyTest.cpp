// Repeated geometry drawn the way grass tufts are: the copies are baked into one vertex
// buffer, each copy's POSITION.w naming its entry in a float4 array the effect sets with
// SetVectorArray, and stream 0 carries an indexed-data frequency; one plain indexed draw.
// Also which frequencies the device takes and how far SetVectorArray writes.
#include <cstring>
#include <string>
#include <vector>

#include "platform/D3DX9Effect.h"
#include "platform/D3DX9Math.h"
#include "platform/GLDevice.h"
#include "tests/platform/VertexDeclarationFixture.h"

namespace {

// An effect placing each copy by vPlaces[POSITION.w]: xy move it in clip space, w is its green.
std::string StreamFrequencyEffect(int places) {
  return "float4 vPlaces[" + std::to_string(places) + R"(];
technique Tufts {
  pass P0 {
    VertexShader = TuftVS;
    PixelShader = TuftPS;
    ZEnable = False; CullMode = None; Lighting = False;
  }
}
vertex_shader TuftVS {
  void main() {
    vec4 place = vPlaces[int(iPosition.w + 0.5)];
    gl_Position = vec4(iPosition.xy + place.xy, 0.5, 1.0);
    vDiffuse = vec4(0.0, place.w, 0.0, 1.0);
  }
}
pixel_shader TuftPS {
  void main() { oColor = vDiffuse; }
}
)";
}

const D3DVERTEXELEMENT9 kStreamFrequencyLayout[] = {VertexElement(0, 0, D3DDECLTYPE_FLOAT4, D3DDECLUSAGE_POSITION),
                                                    D3DDECL_END()};

class StreamFrequencyTest : public VertexDeclarationTest {
 protected:
  void CreateEffect(int places) {
    const std::string text = StreamFrequencyEffect(places);
    ID3DXBuffer* errors = nullptr;
    const HRESULT created = D3DXCreateEffect(device_, text.c_str(), static_cast<UINT>(text.size()), nullptr,
                                             nullptr, 0, nullptr, &effect_, &errors);
    const std::string log = errors != nullptr ? static_cast<const char*>(errors->GetBufferPointer()) : "";
    if (errors != nullptr) errors->Release();
    ASSERT_EQ(created, D3D_OK) << log;
    ASSERT_EQ(effect_->SetTechnique("Tufts"), D3D_OK);
  }

  // Index buffer 0..5: two triangles.
  IDirect3DIndexBuffer9* SixIndices() {
    IDirect3DIndexBuffer9* b = nullptr;
    EXPECT_EQ(device_->CreateIndexBuffer(12, 0, D3DFMT_INDEX16, D3DPOOL_MANAGED, &b, nullptr), D3D_OK);
    if (b == nullptr) return nullptr;
    void* out = nullptr;
    b->Lock(0, 0, &out, 0);
    const WORD indices[6] = {0, 1, 2, 3, 4, 5};
    std::memcpy(out, indices, sizeof indices);
    b->Unlock();
    indexBuffers_.push_back(b);
    return b;
  }
};

TEST_F(StreamFrequencyTest, BakedCopiesArePlacedFromTheVectorArrayInOneIndexedDraw) {
  struct Case {
    int places;
    int first, second;  // the array entries the two copies read
  };
  // 210 float4 is the tufts' array: it must link and its last entry must reach the shader.
  for (const Case c : {Case{2, 0, 1}, Case{210, 0, 209}}) {
    SCOPED_TRACE(c.places);
    if (effect_ != nullptr) effect_->Release();
    effect_ = nullptr;
    CreateEffect(c.places);
    ASSERT_NE(effect_, nullptr);
    // The same triangle twice at pixel x 8; only the entries move them (40 and 80 pixels).
    std::vector<float> vertices;
    for (int copy : {c.first, c.second}) {
      for (const PositionNormal& v : {Triangle(8)[1], Triangle(8)[2], Triangle(8)[3]})
        vertices.insert(vertices.end(), {v.x, v.y, v.z, static_cast<float>(copy)});
    }
    std::vector<D3DXVECTOR4> places(static_cast<std::size_t>(c.places), D3DXVECTOR4(0, 0, 0, 0));
    places[static_cast<std::size_t>(c.first)] = D3DXVECTOR4(40.0f * 2.0f / kWidth, 0, 0, 1);
    places[static_cast<std::size_t>(c.second)] = D3DXVECTOR4(80.0f * 2.0f / kWidth, 0, 0, 1);
    ASSERT_EQ(effect_->SetVectorArray("vPlaces", places.data(), static_cast<UINT>(places.size())), D3D_OK);

    Begin();
    device_->SetVertexDeclaration(Declare(kStreamFrequencyLayout));
    device_->SetStreamSource(0, Buffer(vertices.data(), static_cast<UINT>(vertices.size() * sizeof(float))), 0,
                             4 * sizeof(float));
    device_->SetIndices(SixIndices());
    ASSERT_EQ(device_->SetStreamSourceFreq(0, D3DSTREAMSOURCE_INDEXEDDATA | 2), D3D_OK);
    UINT passes = 0;
    ASSERT_EQ(effect_->Begin(&passes, 0), D3D_OK);
    ASSERT_EQ(effect_->BeginPass(0), D3D_OK);
    EXPECT_EQ(device_->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 6, 0, 2), D3D_OK);
    effect_->EndPass();
    effect_->End();
    device_->SetStreamSourceFreq(0, 1);
    device_->EndScene();
    const std::vector<std::uint32_t> p = ReadBack();
    EXPECT_THAT(Pixel(p, Inside(48), 14), NearColour(0xFF00FF00)) << "the first copy";
    EXPECT_THAT(Pixel(p, Inside(88), 14), NearColour(0xFF00FF00)) << "the last copy";
    EXPECT_THAT(Pixel(p, Inside(8), 14), NearColour(0xFF000000)) << "nothing left unplaced";
  }
}

TEST_F(StreamFrequencyTest, VectorArraysWriteAtMostTheDeclaredLength) {
  CreateEffect(2);
  ASSERT_NE(effect_, nullptr);
  const D3DXVECTOR4 three[3] = {D3DXVECTOR4(1, 2, 3, 4), D3DXVECTOR4(5, 6, 7, 8), D3DXVECTOR4(9, 9, 9, 9)};
  EXPECT_EQ(effect_->SetVectorArray("vPlaces", three, 3), D3D_OK);
  float read[12] = {};
  ASSERT_EQ(effect_->GetFloatArray("vPlaces", read, 12), D3D_OK);
  const float expected[12] = {1, 2, 3, 4, 5, 6, 7, 8, 0, 0, 0, 0};
  for (int i = 0; i < 12; ++i) EXPECT_EQ(read[i], expected[i]) << i;
  // One vector leaves the second entry as it was.
  EXPECT_EQ(effect_->SetVectorArray("vPlaces", &three[2], 1), D3D_OK);
  ASSERT_EQ(effect_->GetFloatArray("vPlaces", read, 8), D3D_OK);
  EXPECT_EQ(read[0], 9.0f);
  EXPECT_EQ(read[4], 5.0f);
  EXPECT_EQ(effect_->SetVectorArray("vPlaces", nullptr, 1), D3DERR_INVALIDCALL);
  EXPECT_EQ(effect_->SetVectorArray("vMissing", three, 1), D3DERR_INVALIDCALL);
}

TEST_F(StreamFrequencyTest, IndexedDataAndTheDefaultAreTakenOtherFrequenciesRefused) {
  struct Case {
    UINT stream, setting;
    HRESULT expected;
  };
  const Case cases[] = {
      {0, D3DSTREAMSOURCE_INDEXEDDATA | 40, D3D_OK},
      {1, D3DSTREAMSOURCE_INDEXEDDATA | 3, D3D_OK},
      {2, 1, D3D_OK},
      {1, D3DSTREAMSOURCE_INSTANCEDATA | 1, D3DERR_INVALIDCALL},
      {0, D3DSTREAMSOURCE_INSTANCEDATA | 1, D3DERR_INVALIDCALL},
      {0, D3DSTREAMSOURCE_INDEXEDDATA | D3DSTREAMSOURCE_INSTANCEDATA | 1, D3DERR_INVALIDCALL},
      {0, D3DSTREAMSOURCE_INDEXEDDATA, D3DERR_INVALIDCALL},
      {0, 0, D3DERR_INVALIDCALL},
      {D3D_MAX_STREAMS, 1, D3DERR_INVALIDCALL},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.stream << " " << std::hex << c.setting);
    UINT before = 0;
    if (c.stream < D3D_MAX_STREAMS) {
      ASSERT_EQ(device_->GetStreamSourceFreq(c.stream, &before), D3D_OK);
    }
    EXPECT_EQ(device_->SetStreamSourceFreq(c.stream, c.setting), c.expected);
    if (c.stream >= D3D_MAX_STREAMS) continue;
    UINT after = 0;
    ASSERT_EQ(device_->GetStreamSourceFreq(c.stream, &after), D3D_OK);
    EXPECT_EQ(after, c.expected == D3D_OK ? c.setting : before);
  }
  D3DPRESENT_PARAMETERS parameters = DefaultParameters();
  ASSERT_EQ(device_->Reset(&parameters), D3D_OK);
  UINT setting = 0;
  ASSERT_EQ(device_->GetStreamSourceFreq(0, &setting), D3D_OK);
  EXPECT_EQ(setting, 1u) << "Reset puts the default back";
}

}  // namespace
