#include "tactic/MovingTroop.h"

#include "tactic/GexField.h"

CMovingTroop::CMovingTroop() : m_Trajectories(new CTrajectoryMove[CAPACITY]) {}

CMovingTroop::~CMovingTroop() noexcept(false) = default;

void CMovingTroop::Init() {}
void CMovingTroop::InitPlanning() {}
void CMovingTroop::MoveTroop(CTacticTroop*, unsigned) {}
void CMovingTroop::AssignCells(bool) {}
void CMovingTroop::PlanMelee(CTacticTroop*, CTacticCreature*) {}
void CMovingTroop::StartMelee(CTacticTroop*, CTacticCreature*) {}
void CMovingTroop::CalcKills(CTacticCreature*) {}
void CMovingTroop::AssignAttacker(CTacticCreature*, CTacticCreature*, unsigned) {}
int CMovingTroop::FindFreeNeighbour(unsigned, unsigned) { return NO_CELL; }
unsigned CMovingTroop::CountFreeNeighbours(unsigned) { return 0; }
void CMovingTroop::CalcShotKills(CTacticTroop*, CTacticCreature*) {}
void CMovingTroop::ApplyMeleeResults() {}
void CMovingTroop::Shoot(CTacticTroop*, CTacticCreature*) {}
bool CMovingTroop::IsFinished() { return true; }
void CMovingTroop::ClearResults() { m_MeleeCache.clear(); }
void CMovingTroop::ClearShotResults() { m_ShotCache.clear(); }
D3DXVECTOR3 CMovingTroop::GetMeanCellPosition() const { return D3DXVECTOR3(0, 0, 0); }
void CMovingTroop::SortByKey(CSimpleStack<AttackerRecord>&) {}
void CMovingTroop::SortByDist(NMovingTroop::ST_DIST_NUM_FDIST*, unsigned) {}
void CMovingTroop::SortByFDist(NMovingTroop::ST_DIST_NUM_FDIST*, unsigned) {}
unsigned CMovingTroop::AskKillCount(CTacticCreature*, CTacticCreature*, bool, unsigned) { return 0; }
unsigned CMovingTroop::BoundKillCount(double, unsigned) { return 0; }
void CMovingTroop::FreeTroopCells(CTacticTroop*) {}
bool CMovingTroop::IsFreeUnclaimed(int) const { return false; }
bool CMovingTroop::IsClaimed(unsigned) const { return false; }
void CMovingTroop::StartWalks() {}
void CMovingTroop::RestoreTroopCells(CTacticTroop*) {}
bool CMovingTroop::AnyBusy(const CTacticTroop*) const { return false; }
void CMovingTroop::SettleArrivals() {}
D3DXVECTOR2 CMovingTroop::CellCentre(unsigned) const { return D3DXVECTOR2(0, 0); }
float CMovingTroop::PlanarDistanceSq(unsigned, unsigned) const { return 0.0f; }
bool CMovingTroop::ValidCell(unsigned) const { return false; }

D3DXVECTOR3 GetMovingTroopCellPosition() { return D3DXVECTOR3(0, 0, 0); }
void CMovingTroop::Require() {}
