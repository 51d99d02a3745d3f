#pragma once
// The factories that pick the kind of mesh object from a model name: a name ending in
// ".lgdl" is a layered model (of the name without the ending), one ending in ".ska" a
// skinned object, anything else a plain model. The endings are compared with exact case.
#include <string>

class CBaseMeshObject3D;
class CEffect;

// The skinned and plain names are lower-cased (code page 1251 letters included). A layered
// model does not use the effect name; a skinned object does not use the load flags.
CBaseMeshObject3D* CreateMeshObject(const std::string& name, const std::string& effectName, int loadFlags);
// The same with a shared effect object (not owned) and the name as given.
CBaseMeshObject3D* CreateMeshObjectWithEffect(const std::string& name, CEffect* effect, int loadFlags);
