// Particles: camera-facing quads whose vertices carry their colour, added onto what is
// behind them. The particle system puts its texture on stage 0 before each pass, so the
// sampler names no texture of its own. No lighting; depth is tested but not written.
sampler2D sParticle = sampler_state {
  MinFilter = Linear;
  MagFilter = Linear;
  MipFilter = None;
  AddressU = Clamp;
  AddressV = Clamp;
};

technique Particle
{
    pass P0
    {
        Lighting = False;
        ZEnable = True;
        ZWriteEnable = False;
        CullMode = None;
        AlphaBlendEnable = True;
        SrcBlend = SrcAlpha;
        DestBlend = One;
        AlphaTestEnable = False;
        FogEnable = False;
        Sampler[0] = sParticle;
        ColorOp[0] = Modulate;
        ColorArg1[0] = Texture;
        ColorArg2[0] = Diffuse;
        AlphaOp[0] = Modulate;
        AlphaArg1[0] = Texture;
        AlphaArg2[0] = Diffuse;
        ColorOp[1] = Disable;
        AlphaOp[1] = Disable;
    }
}
