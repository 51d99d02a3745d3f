/*
 * Draws lists of line segments in one colour from a vertex buffer of bare positions. The
 * constructors meet in Create, which joins the shared effect, makes the buffer and fills it
 * through WriteVertices; the point setters later rewrite parts of the same buffer. Render and
 * RenderHierarchy differ only in how the world transform is set up before Draw. The effect pointer
 * and the line count are static, so making or destroying one line touches state that the others
 * depend on.
 */
#include "render/3DLine.h"

#include <cstring>

#include "core/GameErrors.h"
#include "core/GameException.h"
#include "render/Effect.h"
#include "render/EffectManager.h"
#include "render/RenderDevice.h"

namespace {

constexpr UINT VERTEX_BYTES = 12;  // x, y, z

}  // namespace

C3DLine::C3DLine(float x1, float y1, float z1, float x2, float y2, float z2, DWORD colour) {
  const D3DXVECTOR3 points[2] = {D3DXVECTOR3(x1, y1, z1), D3DXVECTOR3(x2, y2, z2)};
  Create(points, 1, colour, 39);
}

C3DLine::C3DLine(D3DXVECTOR3 a, D3DXVECTOR3 b, DWORD colour) {
  const D3DXVECTOR3 points[2] = {a, b};
  Create(points, 1, colour, 72);
}

C3DLine::C3DLine(const D3DXVECTOR3* points, unsigned segments, DWORD colour) {
  if (points == nullptr || segments == 0) throw CGameException("C3DLine: a line list needs segments", "3DLine", 81);
  Create(points, segments, colour, 81);
}

void C3DLine::Create(const D3DXVECTOR3* points, unsigned segments, DWORD colour, int sourceLine) {
  m_nSegments = segments;
  // The effect is fetched before the count goes up: if the manager is missing, the throw leaves
  // the count at 0 and there is nothing to undo.
  if (s_nLines == 0) {
    EffectManager* manager = EffectManager::Instance();
    if (manager == nullptr) THROW_GAME_EXCEPTION("C3DLine before the effect manager exists");
    s_pSharedEffect = manager->GetShared("3DLineColor");
  }
  ++s_nLines;
  // Two vertices of 12 bytes per segment: one segment takes 24 bytes, ten take 240. Without a
  // device the result is a failure code, so both cases share the error path below.
  HRESULT hr = g_pD3DDevice != nullptr ? g_pD3DDevice->CreateVertexBuffer(2 * segments * VERTEX_BYTES, D3DUSAGE_WRITEONLY,
                                                                           D3DFVF_XYZ, D3DPOOL_MANAGED,
                                                                           &m_pVertexBuffer, nullptr)
                                       : D3DERR_INVALIDCALL;
  CheckD3DResult(hr, "3DLine", sourceLine);
  if (FAILED(hr) || m_pVertexBuffer == nullptr) {
    // The destructor does not run for a constructor that throws: leave the count here.
    m_pVertexBuffer = nullptr;
    LeaveShared();
    throw CGameException("C3DLine: the vertex buffer could not be created", "3DLine", sourceLine);
  }
  // The colour is stored only once the points are in the buffer; after a failed lock it stays 0
  // until SetColor is called.
  if (WriteVertices(0, 2 * segments, points)) m_dwColor = colour;
}

C3DLine::~C3DLine() noexcept(false) {
  LeaveShared();
  if (m_pVertexBuffer != nullptr) m_pVertexBuffer->Release();
  m_pVertexBuffer = nullptr;
}

void C3DLine::LeaveShared() {
  // Only the last line goes on from here. The static pointer is cleared as well, so the next line
  // to be made fetches the effect anew.
  if (--s_nLines > 0) return;
  CEffect* effect = s_pSharedEffect;
  s_pSharedEffect = nullptr;
  if (effect != nullptr) effect->Release();
}

bool C3DLine::WriteVertices(unsigned first, unsigned count, const D3DXVECTOR3* points) {
  void* data = nullptr;
  // Lock takes its offset and size in bytes: SetEnd (first 1, count 1) locks bytes 12 to 23 and
  // leaves the start point alone.
  if (FAILED(m_pVertexBuffer->Lock(first * VERTEX_BYTES, count * VERTEX_BYTES, &data, 0)) || data == nullptr)
    return false;
  for (unsigned i = 0; i < count; ++i)
    std::memcpy(static_cast<char*>(data) + i * VERTEX_BYTES, &points[i], VERTEX_BYTES);
  m_pVertexBuffer->Unlock();
  return true;
}

void C3DLine::SetPoints(float x1, float y1, float z1, float x2, float y2, float z2) {
  const D3DXVECTOR3 points[2] = {D3DXVECTOR3(x1, y1, z1), D3DXVECTOR3(x2, y2, z2)};
  // Writes vertices 0 and 1 only, so in a list of several segments just the first one moves. The
  // same holds for SetStart and SetEnd.
  WriteVertices(0, 2, points);
}

void C3DLine::SetSegments(const D3DXVECTOR3* points) {
  if (points != nullptr) WriteVertices(0, 2 * m_nSegments, points);
}

void C3DLine::SetStart(float x, float y, float z) {
  const D3DXVECTOR3 point(x, y, z);
  WriteVertices(0, 1, &point);
}

void C3DLine::SetEnd(float x, float y, float z) {
  const D3DXVECTOR3 point(x, y, z);
  WriteVertices(1, 1, &point);
}

void C3DLine::Render() {
  SetWorldTransform();
  Draw();
}

void C3DLine::RenderHierarchy(bool onGround, int /*pass*/) {
  PushTransform(onGround);
  Draw();
  PopTransform();
}

void C3DLine::Draw() {
  if (s_pSharedEffect == nullptr || g_pD3DDevice == nullptr) return;
  // The buffer holds positions only: that format must be current, whatever was drawn last.
  DWORD previousFormat = 0;
  g_pD3DDevice->GetFVF(&previousFormat);
  g_pD3DDevice->SetFVF(D3DFVF_XYZ);
  UINT passes = 0;
  s_pSharedEffect->Begin(&passes, 0);
  for (UINT pass = 0; pass < passes; ++pass) {
    s_pSharedEffect->BeginPass(pass);
    // Colour and depth test are written after BeginPass, so they are the last values set before
    // the draw call. Draw itself puts back only the vertex format, not these two states.
    g_pD3DDevice->SetRenderState(D3DRS_TEXTUREFACTOR, m_dwColor);
    g_pD3DDevice->SetRenderState(D3DRS_ZENABLE, m_bDepthTest ? D3DZB_TRUE : D3DZB_FALSE);
    g_pD3DDevice->SetStreamSource(0, m_pVertexBuffer, 0, VERTEX_BYTES);
    // The count is in segments, not vertices: 3 segments read 6 vertices.
    g_pD3DDevice->DrawPrimitive(D3DPT_LINELIST, 0, m_nSegments);
    s_pSharedEffect->EndPass();
  }
  s_pSharedEffect->End();
  g_pD3DDevice->SetFVF(previousFormat);
}
