#pragma once
// The registry of live skeleton sub-objects, so that their dynamic vertex buffers are
// released when the device is lost and made again after the reset. Every skeleton
// sub-object joins it when its buffers are created and leaves it when destroyed.
#include <list>

#include "core/Singleton.h"

namespace NSkinAnimation {

class CSkeletonMeshSubObject;

class CSkeletonMO3DManager : public CSingleton<CSkeletonMO3DManager> {
 public:
  void Register(CSkeletonMeshSubObject* subObject) { m_SubObjects.push_back(subObject); }
  void Unregister(CSkeletonMeshSubObject* subObject) { m_SubObjects.remove(subObject); }

  // OnLostDevice / OnResetDevice of every registered sub-object in registration order.
  void OnLostDevice();
  void OnResetDevice();

  std::size_t GetCount() const { return m_SubObjects.size(); }

 private:
  std::list<CSkeletonMeshSubObject*> m_SubObjects;
};

}  // namespace NSkinAnimation
