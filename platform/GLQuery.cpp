#include "platform/GLQuery.h"

#include <cstring>

#include "platform/GLDevice.h"

GLQuery::GLQuery(GLDevice* device) : GLResource(device, D3DPOOL_MANAGED, false) {}

GLQuery::~GLQuery() {
  if (m_bCounting) gl.EndQuery(GL_SAMPLES_PASSED);
  if (m_nQuery != 0) gl.DeleteQueries(1, &m_nQuery);
}

HRESULT GLQuery::Create(GLDevice* device, D3DQUERYTYPE type, GLQuery** query) {
  if (query == nullptr) return D3DERR_INVALIDCALL;
  *query = nullptr;
  if (type != D3DQUERYTYPE_OCCLUSION) return D3DERR_NOTAVAILABLE;
  device->EnsureCurrentKeepingBatch();
  GLuint name = 0;
  gl.GenQueries(1, &name);
  if (name == 0) return D3DERR_INVALIDCALL;
  auto* made = new GLQuery(device);
  made->m_nQuery = name;
  made->AddRefPublic();
  *query = made;
  return D3D_OK;
}

HRESULT GLQuery::Issue(DWORD flags) {
  if (flags == D3DISSUE_BEGIN) {
    // The draws before the begin are not counted: the pending batch goes first.
    Device()->EnsureCurrent();
    if (m_bCounting) gl.EndQuery(GL_SAMPLES_PASSED);
    gl.BeginQuery(GL_SAMPLES_PASSED, m_nQuery);
    m_bCounting = true;
    return D3D_OK;
  }
  if (flags == D3DISSUE_END) {
    if (!m_bCounting) return D3DERR_INVALIDCALL;
    // The batched draws since the begin are counted: they are drawn before the end.
    Device()->EnsureCurrent();
    gl.EndQuery(GL_SAMPLES_PASSED);
    m_bCounting = false;
    m_bEnded = true;
    return D3D_OK;
  }
  return D3DERR_INVALIDCALL;
}

HRESULT GLQuery::GetData(void* data, DWORD size, DWORD flags) {
  if (m_bCounting || !m_bEnded || data == nullptr || size < GetDataSize()) return D3DERR_INVALIDCALL;
  Device()->EnsureCurrentKeepingBatch();
  // The count is asked for without waiting for the draws: S_FALSE until they are done, and
  // the caller asks again later. With the flush flag the queued commands are sent on, so
  // that asking again eventually finds the count.
  GLuint available = GL_FALSE;
  gl.GetQueryObjectuiv(m_nQuery, GL_QUERY_RESULT_AVAILABLE, &available);
  if (available == GL_FALSE) {
    if ((flags & D3DGETDATA_FLUSH) != 0) gl.Flush();
    return S_FALSE;
  }
  GLuint samples = 0;
  gl.GetQueryObjectuiv(m_nQuery, GL_QUERY_RESULT, &samples);
  const DWORD answer = samples;
  std::memcpy(data, &answer, sizeof answer);
  return D3D_OK;
}
