// The ground planes the battle lends to its objects for a while (the pool of unit circles):
// flat tiles laid on the terrain in world coordinates, showing on stage 0 the picture their
// borrower gives them, added onto the ground. No parameters are read by the game.
sampler2D GroundPlaneSampler = sampler_state
{
    MinFilter = Linear; MagFilter = Linear; MipFilter = None;
    AddressU = Clamp; AddressV = Clamp;
};

technique GroundPlane
{
    pass P0
    {
        VertexShader = GroundPlaneVS;
        PixelShader = GroundPlanePS;
        ZEnable = False;
        ZWriteEnable = False;
        CullMode = None;
        Lighting = False;
        AlphaBlendEnable = True;
        SrcBlend = SrcAlpha;
        DestBlend = One;
    }
}

vertex_shader GroundPlaneVS {
  void main() {
    gl_Position = iPosition * d3d_WorldViewProj;
    vTexCoord0 = iTexCoord0;
  }
}

pixel_shader GroundPlanePS {
  void main() { oColor = texture(GroundPlaneSampler, vTexCoord0.xy); }
}
