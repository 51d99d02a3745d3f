/*
 * Picks the GUI elements out of a collector's update objects with dynamic_cast; an entry that is
 * null or of another kind fails the cast and is skipped.
 */
#include "gui/CollectorEnable.h"

#include "core/UsualCollector.h"
#include "gui/GUIElement.h"

void CCollectorEnable::EnableAll(const CUsualCollector& collector) {
  for (CUpdateObject* object : collector.GetObjects())
    if (auto* element = dynamic_cast<nGUI::iGUIElement*>(object)) element->DoEnable();
}

void CCollectorEnable::DisableAll(const CUsualCollector& collector) {
  for (CUpdateObject* object : collector.GetObjects())
    if (auto* element = dynamic_cast<nGUI::iGUIElement*>(object)) element->DoDisable();
}
