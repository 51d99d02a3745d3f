// A single tree: the trunk, the swaying foliage and the stump, each lit by the scene's
// lights through the model's material (the fixed-function vertex stage, which also blends
// the foliage's key frames) and tinted in the pixel shader by the material's texture on
// stage 0. The foliage is drawn from both sides and a little brighter toward its top.
float4 vTrunkTint = {1.0, 0.96, 0.9, 1.0};
float4 vFoliageTint = {0.92, 1.05, 0.9, 1.0};

sampler2D sTreeTexture = sampler_state
{
    MinFilter = Linear; MagFilter = Linear; MipFilter = Linear;
    AddressU = Wrap; AddressV = Wrap;
};

technique Trunk
{
    pass P0
    {
        PixelShader = TreeTrunkPS;
        ZEnable = True;
        ZWriteEnable = True;
        CullMode = CCW;
        Lighting = True;
        NormalizeNormals = True;
        AlphaBlendEnable = False;
        AlphaTestEnable = False;
    }
}

technique Foliage
{
    pass P0
    {
        PixelShader = TreeFoliagePS;
        ZEnable = True;
        ZWriteEnable = True;
        CullMode = None;
        Lighting = True;
        NormalizeNormals = True;
        AlphaBlendEnable = False;
        AlphaTestEnable = False;
    }
}

technique Stump
{
    pass P0
    {
        PixelShader = TreeTrunkPS;
        ZEnable = True;
        ZWriteEnable = True;
        CullMode = CCW;
        Lighting = True;
        NormalizeNormals = True;
        AlphaBlendEnable = False;
        AlphaTestEnable = False;
    }
}

pixel_shader TreeTrunkPS {
  void main() {
    vec4 texel = texture(sTreeTexture, vTexCoord0.xy);
    oColor = vec4(texel.rgb * vDiffuse.rgb * vTrunkTint.rgb, 1.0);
  }
}

pixel_shader TreeFoliagePS {
  void main() {
    vec4 texel = texture(sTreeTexture, vTexCoord0.xy);
    oColor = vec4(clamp(texel.rgb * vDiffuse.rgb * vFoliageTint.rgb, 0.0, 1.0), 1.0);
  }
}
