#pragma once
// The two vertex declarations of the animated blocks, shared by the live blocks of one
// class: created when the first holder acquires them and released with the last.
// Single key: stream 0 uv (TEXCOORD 0), stream 1 position and normal (POSITION 0,
// NORMAL 0). Two keys: the same plus stream 2 position and normal (POSITION 1, NORMAL 1).
#include "platform/D3D9Device.h"

class CAnimDeclarations {
 public:
  // Counts a holder in; the declarations are created when missing (and a device exists).
  void Acquire();
  // Counts a holder out; the last releases them.
  void Release();

  IDirect3DVertexDeclaration9* GetSingleKey() const { return m_pSingleKey; }
  IDirect3DVertexDeclaration9* GetTwoKeys() const { return m_pTwoKeys; }
  int GetHolderCount() const { return m_nHolders; }

 private:
  int m_nHolders = 0;
  IDirect3DVertexDeclaration9* m_pSingleKey = nullptr;
  IDirect3DVertexDeclaration9* m_pTwoKeys = nullptr;
};
