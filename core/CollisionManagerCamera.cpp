// The camera's part of the collision manager: the camera is never pushed sideways; it is
// pulled closer to its target until its collide object is clear of the obstacles between
// it and the hero, and a zoom flight takes it back out once the way is free.
#include <algorithm>
#include <cmath>

#include "core/CameraPositionObject.h"
#include "core/CollideObject.h"
#include "core/CollisionManager.h"
#include "core/iCollisionCamera.h"
#include "core/iCollisionWorld.h"

namespace NCollisionDetection {

// Overlap tests run on the collide object, not on the camera itself, so this is repeated after the
// eye moves and before the next test.
void CollisionManager::PlaceCameraObjectAtEye() {
  m_pCameraObject->GetOwner()->SetCollidePosition(m_pCamera->GetEye());
  m_pCameraObject->SyncPosition();
}

void CollisionManager::RecalculateCamera() { m_pCamera->Recalculate(); }

// Hands PushCameraOut its obstacles in batches: the grid cells around the eye and along the line
// to the hero, then the near movers, then the static circles. Each batch starts from the camera
// distance the one before it left.
void CollisionManager::ResolveCamera() {
  if (EditorEnabled() || m_pCamera == nullptr) return;
  const bool onScreen = m_pWorld == nullptr || (m_pWorld->IsWorldCurrent() && !m_pWorld->IsTalking());
  if (!onScreen) {
    if (m_pCamera->IsCollideRunning()) m_pCamera->StopCollide();
    return;
  }
  CollideObject* camera = m_pCameraObject;
  if (camera == nullptr) return;
  PlaceCameraObjectAtEye();
  const D3DXVECTOR3 eye = m_pCamera->GetEye();
  if (std::fabs(eye.x) < 0.001f || std::fabs(eye.z) < 0.001f) return;
  const CellCoord eyeCell = CellOf(eye.x, eye.z);
  if (m_pHeroObject == nullptr) return;
  D3DXVECTOR3 hero = m_pHeroObject->GetPosition();
  if (m_pHeroObject->GetOwner() != nullptr) hero = m_pHeroObject->GetOwner()->GetCollidePosition();
  const float dx = hero.x - eye.x;
  const float dz = hero.z - eye.z;
  // Nothing is resolved beyond 60 units on the ground plane; dx 36 and dz 48 give exactly 3600 and
  // still go on.
  if (dx * dx + dz * dz > 3600.0f) return;
  if (!m_Near.empty()) {
    m_LineCells.clear();
    const CellCoord heroCell = CellOf(hero.x, hero.z);
    CollectLineCells(eyeCell.column, eyeCell.row, heroCell.column, heroCell.row, m_LineCells);
  }
  SetNeighbourCells(camera, eyeCell.column, eyeCell.row);
  // The line cells follow the neighbour cells in the same fixed array, so a long line is cut at
  // the room left there.
  constexpr int MAX_LINE_CELLS = CollideObject::CELL_POINTERS - CollideObject::NEIGHBOUR_CELLS;
  for (std::size_t i = 0; i < m_LineCells.size() && i < MAX_LINE_CELLS; ++i) {
    Cell* cell = m_Grid.At(m_LineCells[i].column, m_LineCells[i].row);
    camera->m_apCells[camera->m_nCellCount++] = cell;
    if (cell != nullptr && cell->capacity != 0) ++camera->m_nOccupiedCells;
  }
  // Cleared once here and not per batch: PushCameraOut checks the contacts of earlier batches too
  // before it zooms out.
  camera->m_Contacts.clear();
  camera->m_bContact = false;
  if (camera->m_nOccupiedCells > 0)
    for (int i = 0; i < camera->m_nCellCount; ++i)
      if (camera->m_apCells[i] != nullptr) PushCameraOut(*camera->m_apCells[i]);
  FillNearMovers(camera, false, true);
  FillNearStaticCircles(camera);
  if (camera->m_NearMovers.used > 0) PushCameraOut(camera->m_NearMovers);
  if (camera->m_NearCircles.used > 0) PushCameraOut(camera->m_NearCircles);
  camera->ApplyPosition();
  camera->m_NearMovers.used = 0;
  camera->m_NearCircles.used = 0;
}

// Works in passes: test the candidates at the present eye, shorten the distance a little on a hit,
// test again. A pass that changes neither the distance nor the minimum is the last, and with
// contacts on record but no hit left it may try the way back out.
void CollisionManager::PushCameraOut(const Cell& candidates) {
  if (m_pWorld != nullptr && m_pWorld->IsSuspended()) return;
  if (m_pCamera == nullptr || m_pCameraObject == nullptr) return;
  iCollisionCamera& cam = *m_pCamera;
  CollideObject& obj = *m_pCameraObject;
  const D3DXVECTOR3 savedTarget = cam.GetTarget();
  const D3DXVECTOR3 savedRotation = cam.GetRotation();
  // The raise is added to the saved target, so repeated calls do not pile up.
  const auto restoreOrbit = [&](float raise) {
    cam.SetTarget(D3DXVECTOR3(savedTarget.x, savedTarget.y + raise, savedTarget.z));
    cam.SetRotation(savedRotation);
    cam.SetDistance(m_fCameraDistance);
    RecalculateCamera();
  };
  m_fCameraDistance = cam.GetDistance();
  float s = 0.0f;
  // Each pass that goes on shrinks the working or the minimum distance by at least 0.01;
  // the cap only matters for distances so large that the step no longer changes them.
  for (int pass = 0; pass < MAX_CAMERA_PASSES; ++pass) {
    PlaceCameraObjectAtEye();
    bool hit = false;
    const float bottom = obj.GetOwner()->GetCollidePosition().y - obj.GetRadius();
    for (int i = 0; i < candidates.used; ++i) {
      CollideObject* e = candidates.items[i];
      if (e == nullptr || e->IsCameraStop()) {
        m_nScanStatus = 3;
        continue;
      }
      if (e->GetType() == 0) continue;
      if (bottom > e->GetPosition().y + e->GetHeight()) continue;
      // One overlap is enough to move the camera; after it, later candidates that reach high
      // enough are recorded as contacts untested.
      if (!hit) {
        const bool touches = e->HasPolygon() ? e->IntersectsForCamera(obj) : CollideObject::CirclesOverlap(*e, obj);
        if (!touches) continue;
      }
      cam.StopCollide();
      if (std::find(obj.m_Contacts.begin(), obj.m_Contacts.end(), e) == obj.m_Contacts.end())
        obj.m_Contacts.push_back(e);
      hit = true;
      m_nScanStatus = 0;
    }
    if (m_nScanStatus == 3) return;

    bool ends = true;
    if (hit) {
      if (m_fCameraDistance > m_fCameraMinDistance) {
        // The step stays at 0.01 for about the first 900 shortened passes, some 9 units, then
        // jumps to about 0.1 so that a long way in takes fewer passes.
        m_fCameraDistance -= s > 0.09f ? s + 0.01f : 0.01f;
        if (s < 0.1f) s += 0.0001f;
        ends = false;
      } else if (m_fCameraMinDistance > 4.0f) {
        // At the minimum distance the minimum itself gives way while it is above 4: with distance
        // 9.995, minimum 10 and s 0 it becomes 9.99, and the next hit can shorten the distance
        // again.
        m_fCameraMinDistance -= s + 0.01f;
        restoreOrbit(0.3f);
        hit = false;
        ends = false;
      }
    }
    if (hit) {
      restoreOrbit(0.0f);
    } else if (ends && !obj.m_Contacts.empty() && !cam.IsCollideRunning()) {
      const float step = cam.GetLastCollideStep();
      cam.SetDistance(m_fCameraDistance + step);
      RecalculateCamera();
      PlaceCameraObjectAtEye();
      // The probe one step further out is blocked when a recorded contact overlaps there or when
      // it lands exactly on the zoom distance.
      bool blocked = cam.GetZoomDistance() == cam.GetDistance();
      for (CollideObject* c : obj.m_Contacts) blocked = blocked || c->IntersectsForCamera(obj);
      cam.SetDistance(m_fCameraDistance - step);
      RecalculateCamera();
      PlaceCameraObjectAtEye();
      if (blocked) {
        cam.StopCollide();
      } else {
        const float room = cam.GetZoomDistance() - cam.GetDistance();
        if (room > 0.0f) cam.CollideZoom(room, 0.0f, 50.0f);
        if (savedTarget.y > 9.7f) restoreOrbit(-0.3f);
        obj.m_Contacts.clear();
      }
    }
    if (ends) return;
  }
}

}  // namespace NCollisionDetection
