// The ground of the hero choice stage: the ground picture of the model's material, darkened
// where the shadow texture (the figures drawn white from the light) shows a figure. The
// plane's uv are taken into the shadow texture by mShadow, which the plane sets each frame.
float4x4 mShadow;
float fShadowStrength = 0.6;
texture tShadow;

// Stage 0: the material's picture, set by the model.
sampler2D GroundSampler = sampler_state
{
    MinFilter = Linear; MagFilter = Linear; MipFilter = None; AddressU = Wrap; AddressV = Wrap;
};

// Outside the light's view there is no shadow: the border is black.
sampler2D ShadowSampler = sampler_state
{
    Texture = <tShadow>;
    MinFilter = Linear; MagFilter = Linear; MipFilter = None;
    AddressU = Border; AddressV = Border; BorderColor = 0x00000000;
};

technique ChooseShadowPlane
{
    pass P0
    {
        VertexShader = ShadowPlaneVS;
        PixelShader = ShadowPlanePS;
        ZEnable = True;
        ZWriteEnable = True;
        CullMode = None;
        AlphaBlendEnable = False;
        AlphaTestEnable = False;
    }
}

vertex_shader ShadowPlaneVS {
  void main() {
    gl_Position = iPosition * d3d_WorldViewProj;
    vTexCoord0 = iTexCoord0;
    // (u, v, 1, 0): the third row of the matrix moves the coordinates.
    vTexCoord1 = vec4(iTexCoord0.xy, 1.0, 0.0) * mShadow;
  }
}

pixel_shader ShadowPlanePS {
  void main() {
    vec4 ground = texture(GroundSampler, vTexCoord0.xy);
    float shadow = texture(ShadowSampler, vTexCoord1.xy).r;
    oColor = vec4(ground.rgb * (1.0 - fShadowStrength * shadow), 1.0);
  }
}
