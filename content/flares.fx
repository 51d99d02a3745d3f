// The sun's lens flares: each flare's texture (stage 0) added to the picture, darkened by
// the fade that the flares set in dwFading (the fade value in blue, green and red).
int dwFading = 0x00FFFFFF;

sampler2D FlareSampler = sampler_state
{
    MinFilter = Linear; MagFilter = Linear; MipFilter = None; AddressU = Clamp; AddressV = Clamp;
};

technique Flares
{
    pass P0
    {
        VertexShader = FlareVS;
        PixelShader = FlarePS;
        TextureFactor = <dwFading>;
        ZEnable = False;
        ZWriteEnable = False;
        CullMode = None;
        Lighting = False;
        FogEnable = False;
        AlphaBlendEnable = True;
        SrcBlend = One;
        DestBlend = One;
        AlphaTestEnable = False;
    }
}

vertex_shader FlareVS {
  void main() {
    gl_Position = iPosition * d3d_WorldViewProj;
    vTexCoord0 = iTexCoord0;
    vFog = 1.0;
  }
}

pixel_shader FlarePS {
  void main() {
    vec4 t = texture(FlareSampler, vTexCoord0.xy);
    oColor = vec4(t.rgb * t.a * d3d_TextureFactor.rgb, 1.0);
  }
}
