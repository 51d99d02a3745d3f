/*
 * Passes the loss and the reset of the device on to the sub-objects in its list, through pointers
 * it does not own.
 */
#include "mesh/SkeletonMO3DManager.h"

#include "mesh/SkeletonMeshSubObject.h"

namespace NSkinAnimation {

void CSkeletonMO3DManager::OnLostDevice() {
  for (CSkeletonMeshSubObject* subObject : m_SubObjects) subObject->OnLostDevice();
}

void CSkeletonMO3DManager::OnResetDevice() {
  for (CSkeletonMeshSubObject* subObject : m_SubObjects) subObject->OnResetDevice();
}

}  // namespace NSkinAnimation
