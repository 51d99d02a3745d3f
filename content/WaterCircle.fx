// The rings on the water around a wading hero. A ring is a unit quad in x/z scaled to its
// diameter (mWorld); the pixel shader draws a soft band near the quad's edge, its opacity
// the top byte of dwTFactor. The ring numbers are read by the game: lifetimes, grow and
// fade times in milliseconds (fade counted from the ring's birth, below the lifetime), and
// how many rings one lifetime holds (the spawn interval is lifetime / count); "Run" while
// the hero moves, "Stop" while he stands. Diameters in world units.
int      dwRunAnimTime = 1200;
int      dwRunGrowTime = 200;
int      dwRunFadeTime = 600;
int      dwRunNumCircles = 3;
int      dwStopAnimTime = 3000;
int      dwStopGrowTime = 500;
int      dwStopFadeTime = 1500;
int      dwStopNumCircles = 3;
float    fMinDiam = 0.3;
float    fMaxDiam = 2.5;
float4x4 mWorld;
int      dwTFactor = 0xFFFFFFFF;
float4   vRingColor = {0.85, 0.92, 1.0, 1.0};

technique WaterCircle
{
    pass P0
    {
        VertexShader = WaterCircleVS;
        PixelShader = WaterCirclePS;
        ZEnable = True;
        ZWriteEnable = False;
        ZFunc = LessEqual;
        CullMode = None;
        Lighting = False;
        AlphaBlendEnable = True;
        SrcBlend = SrcAlpha;
        DestBlend = InvSrcAlpha;
        AlphaTestEnable = False;
        FogEnable = False;
    }
}

vertex_shader WaterCircleVS {
  void main() {
    vec4 world = iPosition * mWorld;
    world.y += 0.03;  // just above the water, which lies at y = 0
    gl_Position = world * d3d_ViewProj;
    vTexCoord0 = iTexCoord0;
  }
}

pixel_shader WaterCirclePS {
  void main() {
    float r = length(vTexCoord0.xy - vec2(0.5)) * 2.0;  // 0 at the centre, 1 at the edge
    float band = smoothstep(0.55, 0.65, r) * (1.0 - smoothstep(0.92, 1.0, r));
    float alpha = float((dwTFactor >> 24) & 0xFF) / 255.0;
    oColor = vec4(vRingColor.rgb, band * alpha);
  }
}
