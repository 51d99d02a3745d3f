#pragma once
// Appended to a demo ".psp" so that it loads without a device: its motion and lifetimes stay,
// its texture and effect are left out.
inline constexpr const char* DEMO_PARTICLES_UNDRAWN = "\nPS.TextureFileName = ''\nPS.EffectFileName = ''\n";
