#include "platform/ShaderCounts.h"

#include "platform/GLDevice.h"

ST_SHADER_COUNTS PlatformShaderCounts(IDirect3DDevice9* device) {
  ST_SHADER_COUNTS counts;
  if (auto* gl = dynamic_cast<GLDevice*>(device)) {
    const GLProgramCache& programs = gl->Programs();
    counts.compiledStages = programs.CompiledStages();
    counts.linkedPrograms = programs.LinkedPrograms();
    counts.compilations = programs.Compilations();
    counts.links = programs.Links();
  }
  return counts;
}
