/*
 * Splits a record into a plain range for the base class and a marked frame to compare with the
 * mesh's current one.
 */
#include "mesh/CritKeyAnimation.h"

#include "mesh/BaseMeshObject3D.h"
#include "script/LuaArrayRecords.h"

namespace {

ST_ANIM_RANGE RangeOf(const ST_NAME_INT3& record) {
  // Values 10, 14, 20 give the range 10 to 20.
  ST_ANIM_RANGE range;
  range.m_sName = record.m_sName;
  range.m_nFirst = record.m_nValues[0];
  range.m_nLast = record.m_nValues[2];
  return range;
}

}  // namespace

CCritKeyAnimation::CCritKeyAnimation(const ST_NAME_INT3& record, CBaseMeshObject3D* mesh, bool ownsMesh)
    : CSimpleAnimation(RangeOf(record), mesh, ownsMesh), m_nCritKey(record.m_nValues[1]) {}

bool CCritKeyAnimation::IsAtCritKey() { return m_pMesh->m_nCurrentFrame == m_nCritKey; }
