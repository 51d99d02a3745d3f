// The fog ring round the battle field: soft grey puffs standing on the points of the model
// "TacticalFogIdent" (scaled and moved by the battle), each turned to face the camera.
// The game reads the sizes below, in world units:
//   fSizeX  - width of one puff (default 1 when missing)
//   fSizeY  - height of one puff, from its foot up (default 1 when missing)
//   fHeight - how far above the ground each puff's foot stands (default 0 when missing)
// The picture is sFog; the puffs are drawn without writing depth, blended over the scene.
float fSizeX = 40.0;
float fSizeY = 18.0;
float fHeight = -2.0;
float4 vFogColor = {0.78, 0.80, 0.84, 0.55};

texture tFog;
string sFog = "particles/spot.tga";
sampler2D FogSampler = sampler_state
{
    Texture = <tFog>;
    MinFilter = Linear; MagFilter = Linear; MipFilter = None;
    AddressU = Clamp; AddressV = Clamp;
};

technique TacticalFog
{
    pass P0
    {
        VertexShader = FogVS;
        PixelShader = FogPS;
        ZEnable = True;
        ZWriteEnable = False;
        CullMode = None;
        Lighting = False;
        AlphaBlendEnable = True;
        SrcBlend = SrcAlpha;
        DestBlend = InvSrcAlpha;
    }
}

// The game writes the puffs' corners in world coordinates (the world matrix is identity).
vertex_shader FogVS {
  void main() {
    gl_Position = iPosition * d3d_WorldViewProj;
    vTexCoord0 = iTexCoord0;
  }
}

pixel_shader FogPS {
  void main() {
    vec4 spot = texture(FogSampler, vTexCoord0.xy);
    oColor = vec4(vFogColor.rgb, vFogColor.a * spot.a);
  }
}
