/*
 * Chooses the class of a new mesh object by the ending of its name; the caller receives a plain
 * pointer from new.
 */
#include "mesh/CreateMeshObject.h"

#include "core/AnsiLower.h"
#include "mesh/BaseMeshObject3D.h"
#include "mesh/LGDLObject.h"
#include "mesh/SkinMeshObject.h"

namespace {

constexpr const char kLayeredEnding[] = ".lgdl";
constexpr const char kSkinnedEnding[] = ".ska";

// Whether the name is longer than the ending and ends with it, case included.
bool EndsWith(const std::string& name, const std::string& ending) {
  // The length test comes first so that the subtraction cannot wrap. A name that is just ".ska"
  // counts as plain.
  return name.size() > ending.size() && name.compare(name.size() - ending.size(), ending.size(), ending) == 0;
}

// Call only after EndsWith has matched: "tower.lgdl" gives "tower".
std::string WithoutEnding(const std::string& name, const std::string& ending) {
  return name.substr(0, name.size() - ending.size());
}

// Works on its own copy, so the caller's name is unchanged.
std::string Lowered(std::string name) { return AnsiLowerInPlace(name); }

}  // namespace

CBaseMeshObject3D* CreateMeshObject(const std::string& name, const std::string& effectName, int loadFlags) {
  if (EndsWith(name, kLayeredEnding)) return new CLGDLObject(WithoutEnding(name, kLayeredEnding), loadFlags);
  // The ending is tested before lowering, so "Knight.SKA" becomes a plain model named
  // "knight.ska".
  if (EndsWith(name, kSkinnedEnding)) return new SkinMeshObject(Lowered(name), effectName);
  return new CBaseMeshObject3D(Lowered(name), effectName, loadFlags);
}

CBaseMeshObject3D* CreateMeshObjectWithEffect(const std::string& name, CEffect* effect, int loadFlags) {
  if (EndsWith(name, kLayeredEnding)) return new CLGDLObject(WithoutEnding(name, kLayeredEnding), loadFlags);
  if (EndsWith(name, kSkinnedEnding)) return new SkinMeshObject(name, effect);
  return new CBaseMeshObject3D(name, effect, loadFlags);
}
