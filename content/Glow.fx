// A glow around a model: the model drawn again, a little swollen along its normals, in a
// warm colour that is strongest at the silhouette, added onto what is behind it. The
// program sets WorldView (the model's world matrix times the camera's view) and Projection.
float4x4 WorldView;
float4x4 Projection;
float4 vGlowColor = {1.0, 0.8, 0.35, 0.6};
float fGlowWidth = 0.06;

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
