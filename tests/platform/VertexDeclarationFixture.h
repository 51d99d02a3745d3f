#pragma once
// A device with the vertex declarations, streams and lighting the declaration tests draw
// with: a triangle keyed at two places, texture coordinates in a stream of their own.
#include <cstring>
#include <vector>

#include "platform/D3DX9Effect.h"
#include "tests/platform/DeviceFixture.h"

constexpr D3DVERTEXELEMENT9 VertexElement(WORD stream, WORD offset, BYTE type, BYTE usage, BYTE index = 0) {
  return D3DVERTEXELEMENT9{stream, offset, type, D3DDECLMETHOD_DEFAULT, usage, index};
}

// Texture coordinates in stream 0, positions and normals in stream 1.
inline const D3DVERTEXELEMENT9 kSplit[] = {
    VertexElement(0, 0, D3DDECLTYPE_FLOAT2, D3DDECLUSAGE_TEXCOORD), VertexElement(1, 0, D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_POSITION),
    VertexElement(1, 12, D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_NORMAL), D3DDECL_END()};
// The same with the second key of the positions and normals in stream 2.
inline const D3DVERTEXELEMENT9 kTweened[] = {
    VertexElement(0, 0, D3DDECLTYPE_FLOAT2, D3DDECLUSAGE_TEXCOORD), VertexElement(1, 0, D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_POSITION),
    VertexElement(1, 12, D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_NORMAL),
    VertexElement(2, 0, D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_POSITION, 1),
    VertexElement(2, 12, D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_NORMAL, 1), D3DDECL_END()};

struct PositionNormal {
  float x, y, z, nx, ny, nz;
};
struct UV {
  float u, v;
};

class VertexDeclarationTest : public DeviceTest {
 protected:
  void TearDown() override {
    if (effect_ != nullptr) effect_->Release();
    for (IDirect3DVertexDeclaration9* d : declarations_) d->Release();
    for (IDirect3DVertexBuffer9* b : buffers_) b->Release();
    for (IDirect3DIndexBuffer9* b : indexBuffers_) b->Release();
    for (IDirect3DTexture9* t : textures_) t->Release();
    DeviceTest::TearDown();
  }

  IDirect3DVertexDeclaration9* Declare(const D3DVERTEXELEMENT9* elements) {
    IDirect3DVertexDeclaration9* d = nullptr;
    EXPECT_EQ(device_->CreateVertexDeclaration(elements, &d), D3D_OK);
    if (d != nullptr) declarations_.push_back(d);
    return d;
  }

  IDirect3DVertexBuffer9* Buffer(const void* data, UINT bytes) {
    IDirect3DVertexBuffer9* b = nullptr;
    EXPECT_EQ(device_->CreateVertexBuffer(bytes, 0, 0, D3DPOOL_MANAGED, &b, nullptr), D3D_OK);
    if (b == nullptr) return nullptr;
    void* out = nullptr;
    b->Lock(0, 0, &out, 0);
    std::memcpy(out, data, bytes);
    b->Unlock();
    buffers_.push_back(b);
    return b;
  }

  // A right triangle whose right angle is at pixel (x0, 8), 20 pixels wide and 48 high, in
  // clip space for identity transforms; a leading extra vertex far off to the bottom right
  // (drawn only if the first vertex were taken wrongly).
  static std::vector<PositionNormal> Triangle(float x0, float nz = -1.0f) {
    auto clip = [&](float px, float py) {
      return PositionNormal{px * 2.0f / kWidth - 1.0f, 1.0f - py * 2.0f / kHeight, 0.5f, 0.0f, 0.0f, nz};
    };
    return {clip(90, 60), clip(x0, 8), clip(x0 + 20, 8), clip(x0, 56)};
  }
  // A pixel inside the triangle at x0 and one just outside its long edge.
  static constexpr int Inside(int x0) { return x0 + 4; }

  // Streams 0-2 for the declarations: texture coordinates reading the blue texel of Blue(),
  // the triangle at x0 in stream 1 and at x1 in stream 2 (with normals of length n0 and n1
  // facing the light).
  void SetStreams(float x0, float x1, float n0 = 1.0f, float n1 = 1.0f) {
    const UV uv[4] = {{0.25f, 0.5f}, {0.75f, 0.5f}, {0.75f, 0.5f}, {0.75f, 0.5f}};
    const std::vector<PositionNormal> key0 = Triangle(x0, -n0), key1 = Triangle(x1, -n1);
    device_->SetStreamSource(0, Buffer(uv, sizeof uv), 0, sizeof(UV));
    device_->SetStreamSource(1, Buffer(key0.data(), 4 * sizeof(PositionNormal)), 0, sizeof(PositionNormal));
    device_->SetStreamSource(2, Buffer(key1.data(), 4 * sizeof(PositionNormal)), 0, sizeof(PositionNormal));
  }

  // A 2 x 1 texture: red on the left, blue on the right.
  IDirect3DTexture9* Blue() {
    IDirect3DTexture9* t = MakeTexture(2, 1, {0xFFFF0000, 0xFF0000FF});
    if (t != nullptr) textures_.push_back(t);
    return t;
  }

  // Indices 0, 1, 2 of a triangle list.
  IDirect3DIndexBuffer9* Indices() {
    IDirect3DIndexBuffer9* b = nullptr;
    EXPECT_EQ(device_->CreateIndexBuffer(6, 0, D3DFMT_INDEX16, D3DPOOL_MANAGED, &b, nullptr), D3D_OK);
    if (b == nullptr) return nullptr;
    void* out = nullptr;
    b->Lock(0, 0, &out, 0);
    const WORD indices[3] = {0, 1, 2};
    std::memcpy(out, indices, sizeof indices);
    b->Unlock();
    indexBuffers_.push_back(b);
    return b;
  }

  // Lighting on: a white directional light along +z and a white material, no ambient, so a
  // normal (0, 0, -n) shows as grey n.
  void UseLight() {
    D3DLIGHT9 light{};
    light.Type = D3DLIGHT_DIRECTIONAL;
    light.Diffuse = D3DCOLORVALUE{1, 1, 1, 1};
    light.Direction = D3DVECTOR{0, 0, 1};
    device_->SetLight(0, &light);
    device_->LightEnable(0, TRUE);
    D3DMATERIAL9 material{};
    material.Diffuse = D3DCOLORVALUE{1, 1, 1, 1};
    device_->SetMaterial(&material);
    device_->SetRenderState(D3DRS_LIGHTING, TRUE);
  }

  void Begin() {
    device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
    ASSERT_EQ(device_->BeginScene(), D3D_OK);
    Use2DState();
  }

  ID3DXEffect* effect_ = nullptr;
  std::vector<IDirect3DVertexDeclaration9*> declarations_;
  std::vector<IDirect3DVertexBuffer9*> buffers_;
  std::vector<IDirect3DIndexBuffer9*> indexBuffers_;
  std::vector<IDirect3DTexture9*> textures_;
};
