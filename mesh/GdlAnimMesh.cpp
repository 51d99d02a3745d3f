/*
 * Loads a key-framed mesh block, copies its index, uv and key data into device buffers, binds them
 * for a frame and tests rays against the kept keys. Load notes file positions beside the bytes it
 * may keep, so CreateBuffers can fill a buffer from either source, both at load and again in
 * Reload after OnLostDevice. Drawing goes through BindKeys, which turns a frame number into a
 * record and binds one or two keys. SetTweenStreams builds on that, and EndTween undoes the device
 * state it set.
 */
#include "mesh/GdlAnimMesh.h"

#include "core/GameException.h"
#include "mesh/AnimDeclarations.h"
#include "mesh/GdlBuffers.h"
#include "mesh/GdlLayout.h"
#include "mesh/GdlModel.h"
#include "mesh/GdlReader.h"
#include "mesh/GdlStaticMesh.h"
#include "render/RenderDevice.h"

// ReleaseBuffers nulls each pointer, so the base destructor, which runs next, finds nothing to
// release a second time.
ST_ANIM_MESH::~ST_ANIM_MESH() { ReleaseBuffers(); }

// The reads run in file order, each starting where the last one stopped. Earlier results bound
// later ones: the vertex count limits the indices and sizes the keys, and the key count limits the
// frame records.
void ST_ANIM_MESH::Load(CGdlReader& file, std::uint32_t frameCount, int loadFlags) {
  m_bKept = (loadFlags & GDL_KEEP_GEOMETRY) != 0;
  nGdl::ReadIndexLevels(file, m_bKept, m_IndexBuffers);
  m_nVertexCount = nGdl::ReadVertexRun(file, nGdl::UV_BYTES, m_bKept, m_Vertices, m_nVertexFilePosition);
  nGdl::CheckIndexValues(file, m_IndexBuffers, m_nVertexCount);
  nGdl::ReadKeyFrames(file, m_nVertexCount, m_bKept, m_Keys);
  // The frame records follow the key data; the buffers are filled from positions already read.
  m_Frames = nGdl::ReadFrameRecords(file, frameCount, m_Keys.size());
  if ((loadFlags & GDL_DEVICE_BUFFERS) != 0) CreateBuffers(file);
}

void ST_ANIM_MESH::CreateBuffers(const CGdlReader& file) {
  // CreateBuffers overwrites the pointers below, and a buffer still held there would leak.
  ReleaseBuffers();
  for (ST_IND_BUF& level : m_IndexBuffers) {
    // Three 16-bit indices take 6 bytes, so 100 triangles need 600.
    const std::size_t bytes = std::size_t{level.m_nTriangleCount} * 6;
    const std::uint8_t* data = !level.m_Indices.empty()
                                   ? reinterpret_cast<const std::uint8_t*>(level.m_Indices.data())
                                   : file.At(level.m_nFilePosition, bytes);
    level.m_pBuffer = nGdl::CreateFilledIndexBuffer(data, bytes, m_dwUsage, m_ePool);
  }
  const std::size_t uvBytes = std::size_t{m_nVertexCount} * nGdl::UV_BYTES;
  const std::uint8_t* uv = !m_Vertices.empty() ? m_Vertices.data() : file.At(m_nVertexFilePosition, uvBytes);
  m_pVertexBuffer = nGdl::CreateFilledVertexBuffer(uv, uvBytes, m_dwUsage, 0, m_ePool);
  const std::size_t keyBytes = std::size_t{m_nVertexCount} * nGdl::KEY_VERTEX_BYTES;
  for (ST_KEY_FRAME& key : m_Keys) {
    const std::uint8_t* data = !key.m_Data.empty() ? key.m_Data.data() : file.At(key.m_nFilePosition, keyBytes);
    key.m_pBuffer = nGdl::CreateFilledVertexBuffer(data, keyBytes, m_dwUsage, 0, m_ePool);
  }
}

void ST_ANIM_MESH::ReleaseBuffers() {
  for (ST_IND_BUF& level : m_IndexBuffers) nGdl::ReleaseBuffer(level.m_pBuffer);
  nGdl::ReleaseBuffer(m_pVertexBuffer);
  for (ST_KEY_FRAME& key : m_Keys) nGdl::ReleaseBuffer(key.m_pBuffer);
}

void ST_ANIM_MESH::OnLostDevice(int loadFlags) {
  // Direct3D 9 requires default-pool resources to be released before a device reset. Reload makes
  // the same test, so it recreates just what was released here.
  if ((loadFlags & GDL_DEVICE_BUFFERS) == 0 || m_ePool != D3DPOOL_DEFAULT) return;
  ReleaseBuffers();
}

void ST_ANIM_MESH::Reload(CGdlReader& file, int loadFlags) {
  if ((loadFlags & GDL_DEVICE_BUFFERS) == 0 || m_ePool != D3DPOOL_DEFAULT) return;
  // Indices that were not kept are read from the file again, and its contents may have changed
  // since the load. Kept indices already passed this check.
  if (!m_bKept) nGdl::CheckIndexValues(file, m_IndexBuffers, m_nVertexCount);
  CreateBuffers(file);
}

const ST_FRAME_RECORD& ST_ANIM_MESH::FrameAt(int frame) const {
  static const ST_FRAME_RECORD s_None;
  if (m_Frames.empty()) return s_None;
  if (frame < 0) frame = 0;
  // With 10 frames, frame 12 gives record 9 and frame -3 gives record 0.
  if (static_cast<std::size_t>(frame) >= m_Frames.size()) frame = static_cast<int>(m_Frames.size() - 1);
  return m_Frames[static_cast<std::size_t>(frame)];
}

const ST_FRAME_RECORD& ST_ANIM_MESH::BindKeys(int frame, int lod) {
  const ST_FRAME_RECORD& record = FrameAt(frame);
  // The qualified call skips virtual dispatch, so an override of SetStreams that calls BindKeys
  // cannot recurse through here.
  ST_BASE_MESH::SetStreams(frame, lod);
  const auto key = static_cast<std::size_t>(record.m_nKey);
  g_pD3DDevice->SetStreamSource(0, m_pVertexBuffer, 0, static_cast<UINT>(nGdl::UV_BYTES));
  // The records were checked against the keys at load; a block without frames has no key.
  IDirect3DVertexBuffer9* first = key < m_Keys.size() ? m_Keys[key].m_pBuffer : nullptr;
  g_pD3DDevice->SetStreamSource(1, first, 0, static_cast<UINT>(nGdl::KEY_VERTEX_BYTES));
  // Key 4 with tween 0.25 puts key 4 on stream 1 and key 5 on stream 2. With tween 0, stream 2
  // keeps whatever was bound before.
  if (record.m_fTween != 0 && key + 1 < m_Keys.size()) {
    g_pD3DDevice->SetStreamSource(2, m_Keys[key + 1].m_pBuffer, 0, static_cast<UINT>(nGdl::KEY_VERTEX_BYTES));
  }
  return record;
}

void ST_ANIM_MESH::RestoreStaticFormat() { g_pD3DDevice->SetFVF(ST_STATIC_MESH::FVF); }

void ST_ANIM_MESH::SetTweenStreams(int frame, int lod, const CAnimDeclarations& declarations) {
  const ST_FRAME_RECORD& record = BindKeys(frame, lod);
  // The two-key declaration must not be used here, because BindKeys has not set stream 2 for this
  // frame.
  if (record.m_fTween == 0) {
    g_pD3DDevice->SetVertexDeclaration(declarations.GetSingleKey());
    return;
  }
  g_pD3DDevice->SetVertexDeclaration(declarations.GetTwoKeys());
  g_pD3DDevice->SetRenderState(D3DRS_VERTEXBLEND, D3DVBF_TWEENING);
  // SetRenderState takes a DWORD, and Direct3D 9 expects the bits of the float in it, not a
  // rounded number.
  g_pD3DDevice->SetRenderState(D3DRS_TWEENFACTOR, D3DFloatToDword(record.m_fTween));
}

void ST_ANIM_MESH::EndTween(int frame) {
  // The frame must be the one given to SetTweenStreams, since its record decides whether blending
  // was switched on.
  if (FrameAt(frame).m_fTween != 0) g_pD3DDevice->SetRenderState(D3DRS_VERTEXBLEND, D3DVBF_DISABLE);
  RestoreStaticFormat();
}

bool ST_ANIM_MESH::Intersect(const D3DXVECTOR3& origin, const D3DXVECTOR3& direction, const D3DXMATRIX& matrix,
                             int frame, bool reversed) const {
  if (!m_bKept) THROW_GAME_EXCEPTION("Нет сетки");
  if (m_IndexBuffers.empty() || m_Frames.empty()) return false;
  const auto key = static_cast<std::size_t>(FrameAt(frame).m_nKey);
  if (key >= m_Keys.size()) return false;
  // The tween is not applied: a frame halfway between keys 4 and 5 is tested in the pose of key 4.
  return IntersectLevel(m_IndexBuffers.back(), m_Keys[key].m_Data, nGdl::KEY_VERTEX_BYTES, origin, direction, matrix,
                        reversed);
}

bool ST_ANIM_MESH::IntersectRay(const D3DXVECTOR3& origin, const D3DXVECTOR3& direction, const D3DXMATRIX& matrix,
                                int frame) const {
  return Intersect(origin, direction, matrix, frame, false);
}

bool ST_ANIM_MESH::IntersectRayReversed(const D3DXVECTOR3& origin, const D3DXVECTOR3& direction,
                                        const D3DXMATRIX& matrix, int frame) const {
  return Intersect(origin, direction, matrix, frame, true);
}
