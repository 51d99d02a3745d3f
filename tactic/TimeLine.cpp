#include "tactic/TimeLine.h"

#include "tactic/GexField.h"

CTimeLine::CTimeLine() : CTimeLine(CSingleton<CGexField>::Instance()) {}
CTimeLine::CTimeLine(CGexField* field) : m_pField(field) {}
void CTimeLine::Clear() {}
unsigned CTimeLine::CountBusy(int, unsigned) const { return 0; }
void CTimeLine::Reserve(int, unsigned) {}
unsigned CTimeLine::ReserveWalk(const int*, unsigned, unsigned delay) { return delay; }
unsigned CTimeLine::ReserveTrajectory(const CTrajectoryMove&, unsigned delay) { return delay; }
