#pragma once
// An occlusion query over a GL query object counting the samples that passed (GL_SAMPLES_PASSED).
// The device's pending batch of draws is drawn before the count starts and before it ends,
// so the count holds exactly the draws made between the two. Holds no state of the device
// and survives Reset, as managed resources do. Platform-internal.
#include "platform/D3D9Resources.h"
#include "platform/GLLoader.h"
#include "platform/GLResource.h"

class GLQuery final : public IDirect3DQuery9, public GLResource {
 public:
  // Makes the query (the device's context current) with one public reference;
  // D3DERR_NOTAVAILABLE for other types, D3DERR_INVALIDCALL when GL makes no query object.
  static HRESULT Create(GLDevice* device, D3DQUERYTYPE type, GLQuery** query);

  ULONG AddRef() override { return AddRefPublic(); }
  ULONG Release() override { return ReleasePublic(); }
  D3DQUERYTYPE GetType() override { return D3DQUERYTYPE_OCCLUSION; }
  DWORD GetDataSize() override { return sizeof(DWORD); }
  HRESULT Issue(DWORD flags) override;
  HRESULT GetData(void* data, DWORD size, DWORD flags) override;

 private:
  explicit GLQuery(GLDevice* device);
  ~GLQuery() override;

  GLuint m_nQuery = 0;
  bool m_bCounting = false;
  bool m_bEnded = false;
};
