// The cells the current troop (or an own troop under the cursor) can reach. Each tile spans one hex cell: the
// texture coordinates run over the cell's box, corner to corner in x and flat to flat in z.
// The cell glows faintly inside and brightly along its rim, added onto the ground.
float4 vCellColor = {0.25, 0.85, 1.0, 0.8};
// How far toward the eye the depth test takes the plane, in world units.
float fPull = 2.0;

technique GlowViewMove
{
    pass P0
    {
        VertexShader = GlowViewMoveVS;
        PixelShader = GlowViewMovePS;
        // Tested against the depth drawn so far, as if nearer to the eye (see the vertex
        // shader); the depth is left as it was.
        ZEnable = True;
        ZFunc = LessEqual;
        ZWriteEnable = False;
        CullMode = None;
        Lighting = False;
        AlphaBlendEnable = True;
        SrcBlend = SrcAlpha;
        DestBlend = One;
        AlphaTestEnable = False;
        FogEnable = False;
    }
}

vertex_shader GlowViewMoveVS {
  void main() {
    // The same pixels, with the depth of a point fPull units nearer along the eye's ray. The
    // terrain's triangles, which part from the heights the plane follows by a little
    // between their corners, do not hide the glow; a figure standing before it does, but
    // for its feet when it stands on a lit cell itself.
    vec4 v = iPosition * d3d_WorldView;
    v.xyz *= max(0.0, 1.0 - fPull / max(length(v.xyz), 0.001));
    gl_Position = v * d3d_Projection;
    vTexCoord0 = iTexCoord0;
  }
}

pixel_shader GlowViewMovePS {
  void main() {
    // 0 at the cell's centre, 1 on its rim (a flat-topped hexagon), above 1 outside.
    vec2 p = abs(vTexCoord0.xy * 2.0 - vec2(1.0));
    float d = max(p.y, p.x + p.y * 0.5);
    float rim = smoothstep(0.78, 0.93, d) * (1.0 - smoothstep(0.96, 1.0, d));
    float inside = 1.0 - step(1.0, d);
    oColor = vec4(vCellColor.rgb, vCellColor.a * inside * (0.25 + 0.75 * rim));
  }
}
