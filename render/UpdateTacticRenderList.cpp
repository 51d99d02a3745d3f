#include "render/UpdateTacticRenderList.h"
