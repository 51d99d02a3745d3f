#pragma once
// The enabling walks of a collector: DoEnable or DoDisable on every GUI element it lists, in list
// order (a scene walks its second collector). They live in the GUI layer because the foundation
// layer does not know GUI elements; objects that are not elements are passed over. Objects must not
// leave the list while they run.
class CUsualCollector;

class CCollectorEnable {
 public:
  static void EnableAll(const CUsualCollector& collector);
  static void DisableAll(const CUsualCollector& collector);
};
