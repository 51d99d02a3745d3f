// The sky dome of the world map. Its (u, v) run around the dome and from the zenith (v = 0)
// down to the horizon (v = 1). The time of day sets tSkyIn (the keyframe in force) and
// tSkyOut (the next one) and mixes them by the texture factor's alpha. The dome is drawn
// before everything else, without depth, lighting or fog.
texture tSkyIn;
texture tSkyOut;

sampler2D SkyInSampler = sampler_state
{
    Texture = <tSkyIn>;
    MinFilter = Linear; MagFilter = Linear; MipFilter = None; AddressU = Wrap; AddressV = Clamp;
};
sampler2D SkyOutSampler = sampler_state
{
    Texture = <tSkyOut>;
    MinFilter = Linear; MagFilter = Linear; MipFilter = None; AddressU = Wrap; AddressV = Clamp;
};

technique Sky
{
    pass P0
    {
        VertexShader = SkyVS;
        PixelShader = SkyPS;
        ZEnable = False;
        ZWriteEnable = False;
        CullMode = None;
        Lighting = False;
        FogEnable = False;
        AlphaBlendEnable = False;
        AlphaTestEnable = False;
    }
}

vertex_shader SkyVS {
  void main() {
    gl_Position = iPosition * d3d_WorldViewProj;
    vTexCoord0 = iTexCoord0;
    vFog = 1.0;
  }
}

pixel_shader SkyPS {
  void main() {
    vec3 a = texture(SkyInSampler, vTexCoord0.xy).rgb;
    vec3 b = texture(SkyOutSampler, vTexCoord0.xy).rgb;
    oColor = vec4(mix(a, b, d3d_TextureFactor.a), 1.0);
  }
}
