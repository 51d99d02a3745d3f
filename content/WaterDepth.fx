// The water's depth, drawn before the sky: where the water will cover the picture the sky
// and the clouds (depth-tested) are not shaded for nothing. The colour written is the fog's,
// the horizon's colour, for the few blended pixels (grass tips against the sea) that keep
// what lies behind them when the water's own pass does not reach them. The depth is pushed a
// little back, so that the water's own pass later in the frame (LessEqual) draws over it
// whatever its rounding, and anything nearer still hides it.
technique WaterDepth
{
    pass P0
    {
        VertexShader = WaterDepthVS;
        PixelShader = WaterDepthPS;
        ZEnable = True;
        ZWriteEnable = True;
        ZFunc = LessEqual;
        CullMode = None;
        Lighting = False;
        FogEnable = False;
        AlphaBlendEnable = False;
        AlphaTestEnable = False;
    }
}

vertex_shader WaterDepthVS {
  void main() {
    gl_Position = iPosition * d3d_WorldViewProj;
    gl_Position.z += 0.00002 * gl_Position.w;
    vFog = 1.0;
  }
}

pixel_shader WaterDepthPS {
  void main() {
    oColor = vec4(d3d_FogColor.rgb, 1.0);
  }
}
