// Vertex declarations: draws whose elements come from several streams, tweening between two
// keys in the fixed-function pipeline, effect shaders reading the second position and the
// vertex shader constant registers, what the calls refuse, what Reset puts back, and the
// same pictures with draw batching on and off.
#include <cstring>
#include <string>
#include <vector>

#include "platform/D3DX9Effect.h"
#include "platform/D3DX9Math.h"
#include "platform/GLDevice.h"
#include "tests/platform/VertexDeclarationFixture.h"

namespace {

// An effect that places its triangle by the second position through a matrix held in
// registers c4..c7 (rows in registers, as mul(v, M)) and colours it by register c10.
constexpr const char* kRegisterEffect = R"(
technique Registers {
  pass P0 {
    VertexShader = RegisterVS;
    PixelShader = RegisterPS;
    ZEnable = False; CullMode = None; Lighting = False;
  }
}
vertex_shader RegisterVS {
  void main() {
    vec4 v = vec4(iPosition1.xyz, 1.0);
    gl_Position = v.x * d3d_VSConstant[4] + v.y * d3d_VSConstant[5] + v.z * d3d_VSConstant[6] +
                  v.w * d3d_VSConstant[7];
    vDiffuse = d3d_VSConstant[10];
  }
}
pixel_shader RegisterPS {
  void main() { oColor = vDiffuse; }
}
)";

// Each case reaches the same triangle, vertices 1 to 3 of the buffers, by another route. Vertex 0
// is a decoy in both streams: a far-off position in stream 1 and the red texel in stream 0, so an
// off-by-one start shows as a wrong shape or a wrong colour.
TEST_F(VertexDeclarationTest, ATriangleIsDrawnWhereItsStreamOnePositionsSayWithStreamZerosCoordinates) {
  enum class Draw { FromVertexOne, IndexedFromBaseVertexOne, FromStreamOffsets };
  struct Case {
    const char* name;
    Draw draw;
  };
  const Case cases[] = {{"DrawPrimitive from vertex 1", Draw::FromVertexOne},
                        {"DrawIndexedPrimitive, base vertex 1", Draw::IndexedFromBaseVertexOne},
                        {"DrawPrimitive from vertex 0, streams offset by a vertex", Draw::FromStreamOffsets}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Begin();
    ASSERT_EQ(device_->SetVertexDeclaration(Declare(kSplit)), D3D_OK);
    // Starts at 1 so that reading 0 proves GetFVF wrote the value.
    DWORD fvf = 1;
    device_->GetFVF(&fvf);
    EXPECT_EQ(fvf, 0u) << "a declaration is the layout";
    // Stream 2 gets a triangle at 38 although kSplit has no element for it; the black pixel
    // checked there shows that the stream stays unread.
    SetStreams(8, 38);
    device_->SetTexture(0, Blue());
    device_->SetIndices(Indices());
    // In the indexed case the base vertex 1 is added to the indices 0, 1, 2, which gives vertices
    // 1, 2, 3. The plain draw gets the same three from its start vertex, or from start vertex 0
    // when the stream offsets already skip the decoy.
    auto draw = [&] {
      if (c.draw == Draw::IndexedFromBaseVertexOne)
        EXPECT_EQ(device_->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 1, 0, 3, 0, 1), D3D_OK);
      else
        EXPECT_EQ(device_->DrawPrimitive(D3DPT_TRIANGLELIST, c.draw == Draw::FromVertexOne ? 1 : 0, 1), D3D_OK);
    };
    // With skip 1 the offsets are one whole vertex, 8 bytes in stream 0 and 24 in stream 1. Both
    // streams must move together, or positions would pair with another vertex's coordinates.
    const UINT skip = c.draw == Draw::FromStreamOffsets ? 1 : 0;
    IDirect3DVertexBuffer9* uv = nullptr;
    UINT offset = 0, stride = 0;
    device_->GetStreamSource(0, &uv, &offset, &stride);
    device_->SetStreamSource(0, uv, skip * sizeof(UV), sizeof(UV));
    // GetStreamSource hands out a reference of its own, which is given back here; the fixture
    // keeps the one it releases in TearDown.
    uv->Release();
    IDirect3DVertexBuffer9* key0 = nullptr;
    device_->GetStreamSource(1, &key0, &offset, &stride);
    device_->SetStreamSource(1, key0, skip * sizeof(PositionNormal), sizeof(PositionNormal));
    key0->Release();
    draw();
    // Only stream 1 changes: the next draw reads its new buffer.
    const std::vector<PositionNormal> right = Triangle(68);
    // Stream 0, the declaration and the indices stay as they were, so this draw fails if a change
    // of one stream's buffer goes unnoticed between draws.
    device_->SetStreamSource(1, Buffer(right.data(), 4 * sizeof(PositionNormal)), skip * sizeof(PositionNormal),
                             sizeof(PositionNormal));
    draw();
    device_->EndScene();
    const std::vector<std::uint32_t> p = ReadBack();
    // At row 14 the long edge from (28, 8) to (8, 56) is at x 25.5, so x 12 is well inside.
    EXPECT_THAT(Pixel(p, Inside(8), 14), NearColour(0xFF0000FF)) << "inside, the blue texel of stream 0";
    EXPECT_THAT(Pixel(p, Inside(68), 14), NearColour(0xFF0000FF)) << "the second draw's stream 1";
    // By row 50 the same edge has come in to x 10.5, so x 26 is outside; a full rectangle would
    // cover it.
    EXPECT_THAT(Pixel(p, 26, 50), NearColour(0xFF000000)) << "beyond the long edge";
    EXPECT_THAT(Pixel(p, Inside(38), 14), NearColour(0xFF000000)) << "stream 2 is not read";
    // Vertices 0, 1, 2 would make the triangle (90, 60), (8, 8), (28, 8). At x 42 it spans rows
    // 19.7 to 29.6, so this pixel would be lit if drawing started at the decoy.
    EXPECT_THAT(Pixel(p, 42, 25), NearColour(0xFF000000)) << "the extra first vertex is not drawn";
    device_->SetTexture(0, nullptr);
    device_->SetIndices(nullptr);
  }
}

// Tweening blends both keys as (1 - t) * key 0 + t * key 1, for positions and normals alike.
// Halfway between x 8 and x 68 is 38, and halfway between normal lengths 1 and 0.5 is 0.75, which
// is 0xBF of 0xFF. The grey therefore also shows that the blended normal is not normalised before
// lighting.
TEST_F(VertexDeclarationTest, TweeningPlacesAndLightsTheTriangleBetweenItsKeys) {
  struct Case {
    DWORD blend;
    float t;
    int x0;           // where the triangle lands
    std::uint32_t grey;  // normal length 1 at key 0, 0.5 at key 1
  };
  const Case cases[] = {
      {D3DVBF_TWEENING, 0.0f, 8, 0xFFFFFFFF},
      {D3DVBF_TWEENING, 0.5f, 38, 0xFFBFBFBF},
      {D3DVBF_TWEENING, 1.0f, 68, 0xFF808080},
      {D3DVBF_DISABLE, 0.5f, 8, 0xFFFFFFFF},  // the second key is ignored
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "blend " << c.blend << ", t " << c.t);
    Begin();
    ASSERT_EQ(device_->SetVertexDeclaration(Declare(kTweened)), D3D_OK);
    SetStreams(8, 68, 1.0f, 0.5f);
    UseLight();
    device_->SetRenderState(D3DRS_VERTEXBLEND, c.blend);
    // Render states are DWORDs, so the factor travels as the bit pattern of the float, not as a
    // converted integer.
    device_->SetRenderState(D3DRS_TWEENFACTOR, D3DFloatToDword(c.t));
    EXPECT_EQ(device_->DrawPrimitive(D3DPT_TRIANGLELIST, 1, 1), D3D_OK);
    device_->EndScene();
    const std::vector<std::uint32_t> p = ReadBack();
    // Checking all three places proves that the triangle is at the expected one and absent from
    // the other two.
    for (int x0 : {8, 38, 68})
      EXPECT_THAT(Pixel(p, Inside(x0), 14), NearColour(x0 == c.x0 ? c.grey : 0xFF000000)) << "triangle at " << x0;
  }
  D3DCAPS9 caps{};
  ASSERT_EQ(device_->GetDeviceCaps(&caps), D3D_OK);
  // The capability bit has to agree with the tweening just drawn, since programs query it before
  // they use the feature.
  EXPECT_NE(caps.VertexProcessingCaps & D3DVTXPCAPS_TWEENING, 0u);
}

TEST_F(VertexDeclarationTest, AnEffectReadsTheSecondPositionAndARegisterMatrix) {
  ID3DXBuffer* errors = nullptr;
  // The effect goes into the fixture's member, so TearDown releases it even when a later ASSERT
  // leaves the test early.
  const HRESULT created = D3DXCreateEffect(device_, kRegisterEffect, static_cast<UINT>(std::strlen(kRegisterEffect)),
                                           nullptr, nullptr, 0, nullptr, &effect_, &errors);
  // The message is copied out before the buffer is released, because the assertion below still
  // prints it.
  const std::string log = errors != nullptr ? static_cast<const char*>(errors->GetBufferPointer()) : "";
  if (errors != nullptr) errors->Release();
  ASSERT_EQ(created, D3D_OK) << log;
  ID3DXEffect* effect = effect_;
  ASSERT_EQ(effect->SetTechnique("Registers"), D3D_OK);
  // Moved 60 pixels right: the second key at x 8 is drawn at x 68.
  D3DXMATRIX move;
  // Clip space is 2 units wide over kWidth pixels, hence the factor 2 / kWidth. The translation is
  // in the matrix's fourth row, which the shader multiplies by v.w = 1.
  D3DXMatrixTranslation(&move, 60.0f * 2.0f / kWidth, 0.0f, 0.0f);
  // The count is in registers of four floats, so the 16 floats from _11 on fill c4 to c7 with one
  // row each, untransposed, as the shader's sum expects.
  ASSERT_EQ(device_->SetVertexShaderConstantF(4, &move._11, 4), D3D_OK);
  const float green[4] = {0.0f, 1.0f, 0.0f, 1.0f};
  ASSERT_EQ(device_->SetVertexShaderConstantF(10, green, 1), D3D_OK);

  Begin();
  device_->SetVertexDeclaration(Declare(kTweened));
  // The keys are the other way round from the tweening test: the first at 38, the second at 8.
  // Only the second key moved by 60 gives 68; the first key moved would land at 98.
  SetStreams(38, 8);
  UINT passes = 0;
  ASSERT_EQ(effect->Begin(&passes, 0), D3D_OK);
  ASSERT_EQ(effect->BeginPass(0), D3D_OK);
  // The draw has to come between BeginPass and EndPass, while the pass's shaders are in force.
  EXPECT_EQ(device_->DrawPrimitive(D3DPT_TRIANGLELIST, 1, 1), D3D_OK);
  effect->EndPass();
  effect->End();
  device_->EndScene();
  const std::vector<std::uint32_t> p = ReadBack();
  EXPECT_THAT(Pixel(p, Inside(68), 14), NearColour(0xFF00FF00));
  EXPECT_THAT(Pixel(p, Inside(8), 14), NearColour(0xFF000000)) << "the second key unmoved";
  EXPECT_THAT(Pixel(p, Inside(38), 14), NearColour(0xFF000000)) << "the first key";
}

// Each bad element follows a valid 12-byte position, so it sits at offset 12.
TEST_F(VertexDeclarationTest, BadDeclarationsAndRegisterRangesAreRefused) {
  const D3DVERTEXELEMENT9 position = VertexElement(0, 0, D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_POSITION);
  struct Case {
    const char* name;
    D3DVERTEXELEMENT9 element;
  };
  const Case cases[] = {
      {"stream 8", VertexElement(8, 12, D3DDECLTYPE_FLOAT2, D3DDECLUSAGE_TEXCOORD)},
      {"unknown type", VertexElement(0, 12, 8, D3DDECLUSAGE_TEXCOORD)},
      {"unused type before the end", VertexElement(0, 12, D3DDECLTYPE_UNUSED, D3DDECLUSAGE_TEXCOORD)},
      {"unknown method", D3DVERTEXELEMENT9{0, 12, D3DDECLTYPE_FLOAT2, 7, D3DDECLUSAGE_TEXCOORD, 0}},
      {"unknown usage", VertexElement(0, 12, D3DDECLTYPE_FLOAT2, 14)},
      {"POSITION0 twice", VertexElement(0, 12, D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_POSITION)},
  };
  int marker = 0;
  for (const Case& c : cases) {
    const D3DVERTEXELEMENT9 elements[] = {position, c.element, D3DDECL_END()};
    // The pointer starts out non-null, so finding null afterwards proves that the refused call
    // cleared it. The address is only a marker and is never used as an object.
    auto* d = reinterpret_cast<IDirect3DVertexDeclaration9*>(&marker);
    EXPECT_EQ(device_->CreateVertexDeclaration(elements, &d), D3DERR_INVALIDCALL) << c.name;
    EXPECT_EQ(d, nullptr) << c.name;
  }
  // Nothing in these 100 elements marks an end, so the call has to give up by itself before it
  // reads past the vector.
  const std::vector<D3DVERTEXELEMENT9> endless(100, position);
  IDirect3DVertexDeclaration9* d = nullptr;
  EXPECT_EQ(device_->CreateVertexDeclaration(endless.data(), &d), D3DERR_INVALIDCALL) << "no end marker";
  EXPECT_EQ(device_->CreateVertexDeclaration(nullptr, &d), D3DERR_INVALIDCALL);

  // A good one reads back as given, end marker included.
  IDirect3DVertexDeclaration9* good = Declare(kTweened);
  ASSERT_NE(good, nullptr);
  UINT count = 0;
  // A null array asks for the count alone: five elements plus the end marker make 6, the size of
  // the array filled next.
  ASSERT_EQ(good->GetDeclaration(nullptr, &count), D3D_OK);
  ASSERT_EQ(count, 6u);
  D3DVERTEXELEMENT9 back[6];
  ASSERT_EQ(good->GetDeclaration(back, &count), D3D_OK);
  EXPECT_EQ(std::memcmp(back, kTweened, sizeof back), 0);

  // Registers 0..95: a range past 95 is refused and writes nothing.
  std::vector<float> ones(4 * 100, 1.0f);
  struct Range {
    UINT start, count;
    HRESULT expected;
  };
  // The last range guards against overflow: 0xFFFFFFFF + 2 wraps to 1 in 32 bits, so a check that
  // merely adds start and count would accept it.
  for (const Range& r : {Range{0, 96, D3D_OK}, Range{95, 1, D3D_OK}, Range{95, 2, D3DERR_INVALIDCALL},
                         Range{0, 97, D3DERR_INVALIDCALL}, Range{96, 1, D3DERR_INVALIDCALL},
                         Range{0xFFFFFFFFu, 2, D3DERR_INVALIDCALL}}) {
    std::vector<float> zeros(4 * 96, 0.0f), back(4 * 96, -1.0f);
    // All 96 registers are zeroed for each range, so a 1 found later can only come from the write
    // under test.
    ASSERT_EQ(device_->SetVertexShaderConstantF(0, zeros.data(), 96), D3D_OK);
    EXPECT_EQ(device_->SetVertexShaderConstantF(r.start, ones.data(), r.count), r.expected)
        << r.start << "+" << r.count;
    EXPECT_EQ(device_->GetVertexShaderConstantF(r.start, back.data(), r.count), r.expected);
    ASSERT_EQ(device_->GetVertexShaderConstantF(0, back.data(), 96), D3D_OK);
    // For {95, 1} floats 380 to 383 must be 1 and the others 0; after a refused range all 384 must
    // still be 0, which rules out a partial write.
    for (UINT i = 0; i < 4 * 96; ++i)
      ASSERT_EQ(back[i], r.expected == D3D_OK && i >= 4 * r.start && i < 4 * (r.start + r.count) ? 1.0f : 0.0f)
          << r.start << "+" << r.count << " float " << i;
  }

  EXPECT_EQ(device_->SetVertexShader(nullptr), D3D_OK);
  int dummy = 0;
  // A non-null shader must be refused without being used as an object, since the pointer leads to
  // a plain int.
  EXPECT_EQ(device_->SetVertexShader(reinterpret_cast<IDirect3DVertexShader9*>(&dummy)), D3DERR_INVALIDCALL);
}

TEST_F(VertexDeclarationTest, AReleasedDeclarationDrawsUntilReplacedAndResetPutsDefaultsBack) {
  IDirect3DVertexDeclaration9* d = nullptr;
  // Created directly and not through Declare, whose list would make TearDown release it a second
  // time.
  ASSERT_EQ(device_->CreateVertexDeclaration(kSplit, &d), D3D_OK);
  ASSERT_EQ(device_->SetVertexDeclaration(d), D3D_OK);
  EXPECT_EQ(d->Release(), 0u);  // the device still holds it
  Begin();
  SetStreams(8, 68);
  EXPECT_EQ(device_->DrawPrimitive(D3DPT_TRIANGLELIST, 1, 1), D3D_OK);
  device_->EndScene();
  // kSplit has no colour element and no texture is set, so the triangle comes out white.
  EXPECT_THAT(Pixel(ReadBack(), Inside(8), 14), NearColour(0xFFFFFFFF));
  ASSERT_EQ(device_->SetFVF(kTexturedFvf), D3D_OK);  // lets it go
  // The old pointer serves only as a non-null start value; after SetFVF the call must overwrite it
  // with null.
  IDirect3DVertexDeclaration9* current = d;
  ASSERT_EQ(device_->GetVertexDeclaration(&current), D3D_OK);
  EXPECT_EQ(current, nullptr);

  // From here to Reset, states are moved off their defaults, so that the checks below cannot pass
  // merely because nothing was ever changed.
  device_->SetVertexDeclaration(Declare(kTweened));
  const float c[4] = {1, 2, 3, 4};
  device_->SetVertexShaderConstantF(7, c, 1);
  device_->SetSoftwareVertexProcessing(TRUE);
  EXPECT_EQ(device_->GetSoftwareVertexProcessing(), TRUE);
  device_->SetRenderState(D3DRS_VERTEXBLEND, D3DVBF_TWEENING);
  device_->SetRenderState(D3DRS_TWEENFACTOR, D3DFloatToDword(0.5f));
  D3DPRESENT_PARAMETERS p = DefaultParameters();
  ASSERT_EQ(device_->Reset(&p), D3D_OK);
  ASSERT_EQ(device_->GetVertexDeclaration(&current), D3D_OK);
  EXPECT_EQ(current, nullptr);
  float back[4] = {9, 9, 9, 9};
  device_->GetVertexShaderConstantF(7, back, 1);
  EXPECT_THAT(back, testing::ElementsAre(0.0f, 0.0f, 0.0f, 0.0f));
  EXPECT_EQ(device_->GetSoftwareVertexProcessing(), FALSE);
  DWORD blend = 1, tween = 1;
  device_->GetRenderState(D3DRS_VERTEXBLEND, &blend);
  device_->GetRenderState(D3DRS_TWEENFACTOR, &tween);
  EXPECT_EQ(blend, D3DVBF_DISABLE);
  EXPECT_EQ(tween, D3DFloatToDword(0.0f));
  IDirect3DVertexBuffer9* stream = nullptr;
  UINT offset = 1, stride = 1;
  device_->GetStreamSource(2, &stream, &offset, &stride);
  // SetStreams bound a buffer to stream 2 earlier in this test, so null here means that Reset
  // unbound it.
  EXPECT_EQ(stream, nullptr);
}

// The same scene is drawn with batching on and then off. Squares drawn from memory alternate with
// declaration draws from buffers, so a queued batch that is flushed too late, or with the wrong
// layout or state, changes the picture.
TEST_F(VertexDeclarationTest, BatchingOnAndOffGiveTheSamePixelsBetweenDeclarationDraws) {
  auto* gl = dynamic_cast<GLDevice*>(device_);
  ASSERT_NE(gl, nullptr);
  struct ColouredVertex {
    float x, y, z;
    D3DCOLOR colour;
  };
  // Squares at pixels, in clip space for identity transforms: each pair joins a batch when
  // batching is on.
  // Position and colour in stream 0, the layout of ColouredVertex: drawn from memory.
  const D3DVERTEXELEMENT9 packedElements[] = {VertexElement(0, 0, D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_POSITION),
                                              VertexElement(0, 12, D3DDECLTYPE_D3DCOLOR, D3DDECLUSAGE_COLOR),
                                              D3DDECL_END()};
  IDirect3DVertexDeclaration9* packed = Declare(packedElements);
  auto square = [&](float x, float y, D3DCOLOR colour, IDirect3DVertexDeclaration9* declaration = nullptr) {
    auto v = [&](float px, float py) {
      return ColouredVertex{px * 2.0f / kWidth - 1.0f, 1.0f - py * 2.0f / kHeight, 0.5f, colour};
    };
    const ColouredVertex quad[4] = {v(x, y), v(x + 24, y), v(x, y + 24), v(x + 24, y + 24)};
    if (declaration != nullptr)
      device_->SetVertexDeclaration(declaration);
    else
      device_->SetFVF(D3DFVF_XYZ | D3DFVF_DIFFUSE);
    // UseLight leaves lighting on for later squares and for the second round, so every square
    // turns it off again.
    device_->SetRenderState(D3DRS_LIGHTING, FALSE);
    ASSERT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof quad[0]), D3D_OK);
  };
  IDirect3DVertexDeclaration9* split = Declare(kSplit);
  IDirect3DVertexDeclaration9* tweened = Declare(kTweened);
  IDirect3DIndexBuffer9* indices = Indices();
  std::vector<std::uint32_t> pictures[2];
  std::uint64_t glDraws[2] = {};
  for (bool batching : {true, false}) {
    PlatformSetDrawBatching(device_, batching);
    // The counter keeps running over the device's life, so each round is measured as a difference.
    const std::uint64_t before = gl->GLDrawsIssued();
    Begin();
    square(0, 0, 0xFFFF0000);
    square(30, 20, 0xFF00FF00);
    device_->SetVertexDeclaration(split);
    SetStreams(14, 68);  // drawing from memory unset stream 0
    EXPECT_EQ(device_->DrawPrimitive(D3DPT_TRIANGLELIST, 1, 1), D3D_OK);
    square(4, 30, 0x80FFFF00, packed);
    square(60, 4, 0xFF00FFFF);
    square(20, 10, 0xFFFF00FF);
    device_->SetVertexDeclaration(tweened);
    SetStreams(14, 68);
    UseLight();
    device_->SetRenderState(D3DRS_VERTEXBLEND, D3DVBF_TWEENING);
    // A quarter of the way from 14 to 68 puts the triangle at x 27.5, apart from the untweened one
    // at 14.
    device_->SetRenderState(D3DRS_TWEENFACTOR, D3DFloatToDword(0.25f));
    device_->SetIndices(indices);
    EXPECT_EQ(device_->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 1, 0, 3, 0, 1), D3D_OK);
    device_->SetRenderState(D3DRS_VERTEXBLEND, D3DVBF_DISABLE);
    device_->SetVertexDeclaration(split);
    // The streams are still those set for the tweened draw; only the declaration and the blend
    // state changed, so this triangle is back at key 0, x 14.
    EXPECT_EQ(device_->DrawPrimitive(D3DPT_TRIANGLELIST, 1, 1), D3D_OK);
    square(70, 40, 0xFF0000FF, packed);
    square(40, 36, 0xFFFFFFFF);
    device_->EndScene();
    pictures[batching ? 0 : 1] = ReadBack();
    // Counted after ReadBack, when squares still waiting in a batch must have been issued.
    glDraws[batching ? 0 : 1] = gl->GLDrawsIssued() - before;
  }
  EXPECT_LT(glDraws[0], glDraws[1]) << "pairs of squares were merged";
  ASSERT_EQ(pictures[0].size(), pictures[1].size());
  EXPECT_TRUE(pictures[0] == pictures[1]) << "batched and unbatched pictures differ";
  // The green square, x 30 to 54 and y 20 to 44, also covers this pixel, so white shows that the
  // drawing order was kept.
  EXPECT_THAT(Pixel(pictures[0], 50, 40), NearColour(0xFFFFFFFF)) << "the last square is on top";
  // Yellow at half alpha reads back at full strength, so it was not blended with the black behind
  // it; swapped red and blue would show cyan.
  EXPECT_THAT(Pixel(pictures[0], 6, 52), NearColour(0xFFFFFF00)) << "the colour of a declared stream-0 vertex";
  device_->SetIndices(nullptr);
}

}  // namespace
