/*
 * Takes an element out of the collector that holds it before adding it to the scene's second one,
 * so it is never in both.
 */
#include "gui/TopLayer.h"

#include "core/Collector.h"
#include "gui/GUIElement.h"
#include "gui/GUIScene.h"

namespace nGUI {

void MoveToTopLayer(iGUIElement* element) {
  GUIScene* scene = GUIScene::s_pCurrent;
  if (scene == nullptr || element == nullptr || element->m_pCollector == &scene->m_SecondCollector) return;
  if (element->m_pCollector != nullptr) element->m_pCollector->RemoveObject(element);
  scene->m_SecondCollector.AddObject(element);
}

}  // namespace nGUI
