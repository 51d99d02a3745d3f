/*
 * Passes each frame, draw and device event to a scene's two collectors and, for updates and
 * drawing, to its sub-scene. Update runs the sub-scene first, then fixed ticks, OnFrame and the
 * objects; a stopped global timer holds back only the objects.
 */
#include "core/Scene.h"

#include "core/GlobalTimer.h"

class CEngine;

CScene::CScene(CScene* parentScene)
    : m_pEngine(CSingleton<CEngine>::m_instance), m_pParentScene(parentScene) {}

CScene::~CScene() noexcept(false) {
  m_SecondCollector.DeleteOwnedObjects();
  CUsualCollector::DeleteOwnedObjects();
  m_pSubScene.Release();
}

void CScene::DeleteOwnedObjects() {
  m_SecondCollector.DeleteOwnedObjects();
  CUsualCollector::DeleteOwnedObjects();
}

void CScene::Update(float elapsedMs) {
  if (m_pSubScene) {
    const CRefPtr<CScene> subScene = m_pSubScene;  // stays alive if it releases itself meanwhile
    subScene->Update(elapsedMs);
    if (m_pSubScene && !m_pSubScene->IsOverlay()) return;  // frozen under a modal sub-scene
  }
  m_fElapsed = elapsedMs;
  m_fTickAccum += elapsedMs;
  // The remainder carries over: with a step of 33.3 ms, 20 left plus 50 elapsed runs two ticks and
  // keeps about 3.3.
  while (m_fTickAccum >= m_fTickStep) {
    OnFixedTick();
    m_fTickAccum -= m_fTickStep;
  }
  OnFrame();
  if (m_pTimer == nullptr) m_pTimer = CSingleton<CGlobalTimer>::Instance();
  if (m_pTimer->m_bRunning) {
    m_SecondCollector.UpdateAll(&m_fElapsed);
    UpdateAll(&m_fElapsed);
  }
}

void CScene::Render() {
  if (m_pSubScene && m_pSubScene->IsOverlay()) {
    RenderAll();
    m_SecondCollector.RenderAll();
    m_pSubScene->Render();
    return;
  }
  RenderAll();
  m_SecondCollector.RenderAll();
}

void CScene::OnLostDevice() {
  LostDeviceAll();
  m_SecondCollector.LostDeviceAll();
}

void CScene::OnResetDevice() {
  ResetDeviceAll();
  m_SecondCollector.ResetDeviceAll();
}

bool CScene::MsgProc(HWND, UINT, WPARAM, LPARAM) { return false; }
