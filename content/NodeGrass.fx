// The node grass: blade meshes laid out cell by cell around the camera. The grass sets the
// cell's world matrix and its colour factor dwTFactor (A8R8G8B8) before each cell: red,
// green and blue tint the blade texture (bound on stage 0 by the grass), alpha fades the
// cell out with its distance from the camera's focus. Blades are drawn from both sides;
// the transparent parts of the texture are cut away so that the depth stays right.
int dwTFactor = 0xFFFFFFFF;
float fCutOff = 0.35;
float fBrightness = 1.6;

sampler2D BladeSampler = sampler_state
{
    MinFilter = Linear; MagFilter = Linear; MipFilter = Linear; AddressU = Clamp; AddressV = Clamp;
};

technique NodeGrass
{
    pass P0
    {
        VertexShader = NodeGrassVS;
        PixelShader = NodeGrassPS;
        ZEnable = True;
        ZWriteEnable = True;
        ZFunc = LessEqual;
        CullMode = None;
        Lighting = False;
        AlphaBlendEnable = True;
        SrcBlend = SrcAlpha;
        DestBlend = InvSrcAlpha;
        AlphaTestEnable = False;
    }
}

vertex_shader NodeGrassVS {
  void main() {
    vec4 world = vec4(iPosition.xyz, 1.0) * d3d_World;
    gl_Position = world * d3d_ViewProj;
    vTexCoord0 = iTexCoord0;
    vFog = d3d_FogFactor(gl_Position.w);  // the time of day's fog, by the depth from the eye
    // Blade tips a little lighter than their roots.
    vDiffuse = vec4(vec3(0.75 + 0.25 * (1.0 - iTexCoord0.y)), 1.0);
  }
}

pixel_shader NodeGrassPS {
  void main() {
    vec4 blade = texture(BladeSampler, vTexCoord0.xy);
    if (blade.a < fCutOff) discard;
    vec3 tint = vec3(float((dwTFactor >> 16) & 0xFF), float((dwTFactor >> 8) & 0xFF), float(dwTFactor & 0xFF)) / 255.0;
    float fade = float((dwTFactor >> 24) & 0xFF) / 255.0;
    oColor = vec4(blade.rgb * tint * vDiffuse.rgb * fBrightness, fade);
  }
}
