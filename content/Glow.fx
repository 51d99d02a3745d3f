// A glow around a model: the model drawn again, a little swollen along its normals, in a
// warm colour that is strongest at the silhouette, added onto what is behind it. The
// program sets WorldView (the model's world matrix times the camera's view) and Projection.
//
// The second technique, GlowMark, lights the ground marks of the battle: flat tiles laid in
// world coordinates, their animated picture on stage 0 added onto the ground. The marks
// choose it while they draw. sMove and sAttack name the pictures the battle's marks play
// when a troop walks and when it strikes.
float4x4 WorldView;
float4x4 Projection;
float4 vGlowColor = {1.0, 0.8, 0.35, 0.6};
float fGlowWidth = 0.06;
string sMove = "a_12_1_glowmove.tga";
string sAttack = "a_12_1_glowattack.tga";

// No texture of its own: the ground mark puts its picture on stage 0.
sampler2D GlowMarkSampler = sampler_state
{
    MinFilter = Linear; MagFilter = Linear; MipFilter = None;
    AddressU = Clamp; AddressV = Clamp;
};

technique Glow
{
    pass P0
    {
        VertexShader = GlowVS;
        PixelShader = GlowPS;
        ZEnable = True;
        ZWriteEnable = False;
        ZFunc = LessEqual;
        CullMode = None;
        AlphaBlendEnable = True;
        SrcBlend = SrcAlpha;
        DestBlend = One;
    }
}

vertex_shader GlowVS {
  void main() {
    vec4 viewPosition = iPosition * WorldView;
    vec3 normal = (vec4(iNormal, 0.0) * WorldView).xyz;
    float normalLength = length(normal);
    normal = normalLength > 0.0 ? normal / normalLength : vec3(0.0);
    viewPosition.xyz += normal * fGlowWidth;
    gl_Position = viewPosition * Projection;
    // Faces seen edge-on glow most.
    float eyeDistance = length(viewPosition.xyz);
    float facing = eyeDistance > 0.0 ? abs(dot(normal, viewPosition.xyz / eyeDistance)) : 1.0;
    vDiffuse = vec4(vGlowColor.rgb, vGlowColor.a * (1.0 - facing));
  }
}

pixel_shader GlowPS {
  void main() { oColor = vDiffuse; }
}

technique GlowMark
{
    pass P0
    {
        VertexShader = GlowMarkVS;
        PixelShader = GlowMarkPS;
        // No depth test, as the battle's other ground marks (see GlowViewMove.fx).
        ZEnable = False;
        ZWriteEnable = False;
        CullMode = None;
        AlphaBlendEnable = True;
        SrcBlend = SrcAlpha;
        DestBlend = One;
    }
}

vertex_shader GlowMarkVS {
  void main() {
    gl_Position = iPosition * d3d_WorldViewProj;
    vTexCoord0 = iTexCoord0;
  }
}

pixel_shader GlowMarkPS {
  void main() { oColor = texture(GlowMarkSampler, vTexCoord0.xy); }
}
