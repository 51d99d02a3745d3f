/*
 * Turns path keys held as Lua tables into segments: the two ends come from neighbouring keys, the
 * time from one key alone.
 */
#include "render/CameraKey.h"

#include "core/RefPtr.h"
#include "script/LOTable.h"

namespace {

// The three indexed numbers of the table at the key (no type check on the elements).
D3DXVECTOR3 ReadTriple(lua::CLOTable* key, const char* name) {
  const CRefPtr<lua::CLOTable> t = key->GetTable(name);
  return D3DXVECTOR3(t->GetNumber(1.0f), t->GetNumber(2.0f), t->GetNumber(3.0f));
}

}  // namespace

D3DXVECTOR3 ST_CAMERA_KEY::ReadPosition(lua::CLOTable* key) { return ReadTriple(key, "pos"); }

D3DXVECTOR3 ST_CAMERA_KEY::ReadRotation(lua::CLOTable* key) { return ReadTriple(key, "rot"); }

float ST_CAMERA_KEY::ReadTime(lua::CLOTable* key) {
  const CRefPtr<lua::CLOTable> time = key->GetTable(1.0f);
  // {2, 15} gives 2 * 1000 + 15 * 33.33, about 2500 milliseconds.
  return time->GetNumber(1.0f) * 1000.0f + time->GetNumber(2.0f) * MS_PER_FRAME;
}

void ST_CAMERA_KEY::Read(lua::CLOTable* prev, lua::CLOTable* cur) {
  m_vFromPos = ReadPosition(prev);
  m_vFromRot = ReadRotation(prev);
  m_vToPos = ReadPosition(cur);
  m_vToRot = ReadRotation(cur);
  // The time belongs to the key being reached; that of prev is not read here.
  m_fTime = ReadTime(cur);
}
