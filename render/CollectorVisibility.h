#pragma once
// The visibility walks of a collector: Hide or Show on every render object it lists, in
// list order. They live here rather than in the collector because the foundation layer does
// not know render objects; objects of the list that are not render objects are passed over.
// Like the collector's other drawing walks, objects must not leave the list while they run.
class CUsualCollector;

class CCollectorVisibility {
 public:
  static void HideAll(const CUsualCollector& collector);
  static void ShowAll(const CUsualCollector& collector);
};
