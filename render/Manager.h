#pragma once
// The resource caches of the rendering layer are specialisations of this template (the
// texture cache: render/TextureManager.h).
template <class T>
class CManager;
