#include "world/BorderCameraCursor.h"

#include "gui/Cursor.h"

bool CBorderCameraCursor::IsMouseDriven() const {
  const CCursor* cursor = CSingleton<CCursor>::m_instance;
  return cursor != nullptr && cursor->m_bMouseDriven;
}

void CBorderCameraCursor::GetPosition(float& x, float& y) const {
  const CCursor* cursor = CSingleton<CCursor>::m_instance;
  if (cursor == nullptr) return;
  x = cursor->m_vPosition.x;
  y = cursor->m_vPosition.y;
}

void CBorderCameraCursor::SetState(const std::string& state) {
  if (CCursor* cursor = CSingleton<CCursor>::m_instance) cursor->SetState(state);
}
