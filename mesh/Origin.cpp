/*
 * Stores an emission shape's kind number in a property at construction.
 */
#include "mesh/Origin.h"

namespace NParticleSystem {

COrigin::COrigin(int type) { m_Type.Bind(nullptr, GetPlain<int>, SetPlain<int>, type); }

}  // namespace NParticleSystem
