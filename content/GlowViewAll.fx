// The battle field's grid: thin glowing outlines of every hex cell, laid over the ground of
// the whole field while the player's "Grid" option is on.
//
// The plane spans the field; its texture coordinates run 0..1 over it. The battle sets
// mDetail so that one repeat of the pattern covers two columns and two rows of cells (a
// pair of columns is 3 circumradii wide, two rows are 16.8 units deep); an odd count of
// column pairs shifts the pattern by half a repeat so that its cells meet the field's.
// Modders: change vLineColor for another colour, fLineWidth (0..1 of a cell's half width)
// for thicker or thinner lines.
float4x4 mDetail = {1, 0, 0, 0,  0, 1, 0, 0,  0, 0, 1, 0,  0, 0, 0, 1};
float4 vLineColor = {0.95, 0.85, 0.45, 0.55};
// How far toward the eye the depth test takes the plane, in world units.
float fPull = 2.0;
float fLineWidth = 0.08;

technique GlowViewAll
{
    pass P0
    {
        VertexShader = GlowViewAllVS;
        PixelShader = GlowViewAllPS;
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

vertex_shader GlowViewAllVS {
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

pixel_shader GlowViewAllPS {
  // 0 at a cell's centre, 1 on its rim: a flat-topped hexagon of apothem 4.2.
  float HexDistance(vec2 q) {
    q = abs(q);
    return max(q.y, q.x * 0.8660254 + q.y * 0.5) / 4.2;
  }
  void main() {
    // Texture space through mDetail (a row vector times the matrix, third element 1).
    vec4 t = vec4(vTexCoord0.xy, 1.0, 0.0) * mDetail;
    vec2 f = fract(t.xy);
    // The point inside one repeat, in world units: two columns across, two rows deep.
    const float C = 4.849742;
    vec2 p = vec2(f.x * 3.0 * C, f.y * 16.8);
    // The nearest cell centre of the repeat: even columns at x 0 and 3C (rows every 8.4),
    // the odd column at 1.5C (half a row lower).
    float d = 1000.0;
    for (int i = 0; i < 3; ++i) {
      float z = 8.4 * float(i);
      d = min(d, HexDistance(p - vec2(0.0, z)));
      d = min(d, HexDistance(p - vec2(3.0 * C, z)));
    }
    d = min(d, HexDistance(p - vec2(1.5 * C, 4.2)));
    d = min(d, HexDistance(p - vec2(1.5 * C, 12.6)));
    float line = smoothstep(1.0 - 2.0 * fLineWidth, 1.0 - fLineWidth, d);
    oColor = vec4(vLineColor.rgb, vLineColor.a * line);
  }
}
