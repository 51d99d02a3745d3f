/*
 * Creates two Direct3D vertex declarations on demand and frees them by counting holders. Each
 * Acquire needs one matching Release.
 */
#include "mesh/AnimDeclarations.h"

#include "core/GameErrors.h"
#include "render/RenderDevice.h"

namespace {

IDirect3DVertexDeclaration9* Create(const D3DVERTEXELEMENT9* elements) {
  IDirect3DVertexDeclaration9* declaration = nullptr;
  const HRESULT result = g_pD3DDevice->CreateVertexDeclaration(elements, &declaration);
  CheckD3DResult(result, __FILE__, __LINE__);
  return SUCCEEDED(result) ? declaration : nullptr;
}

}  // namespace

void CAnimDeclarations::Acquire() {
  ++m_nHolders;
  // The holder counts even without a device; a later Acquire then makes the declarations.
  if (m_pSingleKey != nullptr || g_pD3DDevice == nullptr) return;
  // The normal starts at byte 12, after the position's three 4-byte floats.
  const D3DVERTEXELEMENT9 single[] = {
      {0, 0, D3DDECLTYPE_FLOAT2, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TEXCOORD, 0},
      {1, 0, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITION, 0},
      {1, 12, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_NORMAL, 0},
      D3DDECL_END()};
  const D3DVERTEXELEMENT9 two[] = {
      {0, 0, D3DDECLTYPE_FLOAT2, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TEXCOORD, 0},
      {1, 0, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITION, 0},
      {1, 12, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_NORMAL, 0},
      {2, 0, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITION, 1},
      {2, 12, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_NORMAL, 1},
      D3DDECL_END()};
  m_pSingleKey = Create(single);
  m_pTwoKeys = Create(two);
}

void CAnimDeclarations::Release() {
  // A call with no holders is ignored, so the count stays at 0 or above. With two holders the
  // first call only counts down and the second releases.
  if (m_nHolders == 0 || --m_nHolders > 0) return;
  if (m_pSingleKey != nullptr) m_pSingleKey->Release();
  if (m_pTwoKeys != nullptr) m_pTwoKeys->Release();
  // Cleared so that the next Acquire creates them again.
  m_pSingleKey = nullptr;
  m_pTwoKeys = nullptr;
}
