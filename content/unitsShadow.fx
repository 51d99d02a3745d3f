// The shadow under a unit. Stage 0 holds the shared shadow texture: the unit drawn white on
// black as seen from the light. mShadow (set by the unit shadow each frame) turns the
// plane's texture coordinates towards the light and shortens them by the light's height,
// so the figure falls on the ground as the light throws it; the plane then darkens the
// ground wherever the figure is. The figure's picture is one tile of the texture: vTile
// holds the tile's corner (xy) and size (zw) in texture coordinates, the whole texture by
// default.
float4x4 mShadow;
float fShadowStrength = 0.55;
float4 vTile = {0.0, 0.0, 1.0, 1.0};

// No texture of its own: it reads what the plane puts on stage 0. Beyond the light's view
// there is no figure, so the border is black.
sampler2D ShadowSampler = sampler_state
{
    MinFilter = Linear; MagFilter = Linear; MipFilter = None;
    AddressU = Border; AddressV = Border; BorderColor = 0x00000000;
};

technique unitsShadow
{
    pass P0
    {
        VertexShader = UnitsShadowVS;
        PixelShader = UnitsShadowPS;
        ZEnable = True;
        ZWriteEnable = False;
        CullMode = None;
        AlphaBlendEnable = True;
        SrcBlend = SrcAlpha;
        DestBlend = InvSrcAlpha;
        AlphaTestEnable = False;
        FogEnable = False;
    }
}

vertex_shader UnitsShadowVS {
  void main() {
    gl_Position = iPosition * d3d_WorldViewProj;
    vTexCoord0 = vec4(iTexCoord0.xy, 0.0, 1.0) * mShadow;
  }
}

pixel_shader UnitsShadowPS {
  void main() {
    // Beyond the picture and the black texel around it (one of its 256) there is no figure:
    // the next tile's picture lies there. Up to it the filtering reads the black ring as the
    // border.
    vec2 uv = vTexCoord0.xy;
    float margin = 1.0 / 256.0;
    bool inside = all(greaterThanEqual(uv, vec2(-margin))) && all(lessThanEqual(uv, vec2(1.0 + margin)));
    float figure = texture(ShadowSampler, vTile.xy + uv * vTile.zw).r * (inside ? 1.0 : 0.0);
    oColor = vec4(0.0, 0.0, 0.0, figure * fShadowStrength);
  }
}
