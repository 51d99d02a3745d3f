#include "tactic/WidthFind.h"

#include "tactic/GexField.h"

CWidthFind::CWidthFind() : CWidthFind(CSingleton<CGexField>::Instance()) {}
CWidthFind::CWidthFind(CGexField* field) : m_Front(1), m_Back(1), m_Gather(1), m_Segment(2), m_pField(field) {}
CWidthFind::~CWidthFind() noexcept(false) = default;
int CWidthFind::Wave(int start, int, bool*, bool*, int, int) { return start; }
int CWidthFind::WaveTargets(int start, int, bool*, bool*, int, int) { return start; }
int CWidthFind::DistanceFree(int, int) { return NO_PATH; }
int CWidthFind::Distance(int, int, int) { return NO_PATH; }
int CWidthFind::DistanceNear(int, int, int) { return NO_PATH; }
void CWidthFind::GatherCells(int, int, int, int, CSimpleStack<unsigned int>&) {}
CSimpleStack<D3DXVECTOR2>& CWidthFind::Segment(int, int) { return m_Segment; }
bool CWidthFind::IsLineFree(const D3DXVECTOR2&, const D3DXVECTOR2&) { return true; }
