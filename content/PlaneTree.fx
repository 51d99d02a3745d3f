// Far trees as camera-facing planes. Each vertex is a corner of a plane around its tree
// (iPosition, already scaled), turned to face the camera by mRotation and moved to the tree's
// place (iPosition1, the second stream). Lit by light 0 (lights: direction xyz, ambient rgba,
// diffuse rgba) and fogged linearly between fFogStart and fFogEnd in vFogColor (an empty
// range: no fog). The top byte of dwTFactor fades a tree; dwAlphaRef cuts the texture's
// transparent parts.
// The game reads the band distances (crossFadeDistanceStart/End, visibleTreeDistance,
// visibleTreeFadeDistance), their script limits, the collision and shadow numbers here.
float    crossFadeDistanceStart = 250.0;
float    crossFadeDistanceEnd = 350.0;
float    visibleTreeDistance = 2500.0;
float    visibleTreeFadeDistance = 300.0;
float    MinFadeDist = 100.0;
float    MaxFadeDist = 600.0;
float    MinVisibleDist = 1000.0;
float    MaxVisibleDist = 4000.0;
int      maxCollisionTrees = 16;
float    biggestTreeRadius = 70.0;
float    shadowCullRadius = 600.0;
string   sTreesTexName = "TreeNeedles.dds";

int      dwTFactor = 0xFFFFFFFF;
int      dwAlphaRef = 96;
float    lights[11];
float    fFogStart = 0.0;
float    fFogEnd = 0.0;
float4   vFogColor = {0.5, 0.6, 0.7, 1.0};
float4x4 mView;
float4x4 mProj;
float4x4 mRotation;
float4x4 mRotView;
float4x4 mViewProj;
texture  treesTex;
sampler2D treesSampler = sampler_state {
  Texture = <treesTex>;
  MinFilter = Linear; MagFilter = Linear; MipFilter = Linear; AddressU = Clamp; AddressV = Clamp;
};

technique RenderFarTrees
{
    pass P0
    {
        VertexShader = PlaneTreeVS;
        PixelShader = PlaneTreePS;
        ZEnable = True;
        ZWriteEnable = True;
        CullMode = None;
        Lighting = False;
        AlphaBlendEnable = False;
        AlphaTestEnable = True;
        AlphaFunc = GreaterEqual;
        AlphaRef = <dwAlphaRef>;
        FogEnable = False;
    }
}

technique RenderTransitionTrees
{
    pass P0
    {
        VertexShader = PlaneTreeVS;
        PixelShader = PlaneTreePS;
        ZEnable = True;
        ZWriteEnable = False;
        CullMode = None;
        Lighting = False;
        AlphaBlendEnable = True;
        SrcBlend = SrcAlpha;
        DestBlend = InvSrcAlpha;
        AlphaTestEnable = True;
        AlphaFunc = Greater;
        AlphaRef = <dwAlphaRef>;
        FogEnable = False;
    }
}

technique RenderFarTreesShadow
{
    pass P0
    {
        VertexShader = PlaneTreeShadowVS;
        PixelShader = PlaneTreeShadowPS;
        ZEnable = False;
        ZWriteEnable = False;
        CullMode = None;
        Lighting = False;
        AlphaBlendEnable = False;
        AlphaTestEnable = True;
        AlphaFunc = GreaterEqual;
        AlphaRef = <dwAlphaRef>;
        FogEnable = False;
    }
}

vertex_shader PlaneTreeVS {
  void main() {
    vec4 world = vec4((vec4(iPosition.xyz, 1.0) * mRotation).xyz + iPosition1.xyz, 1.0);
    vec4 view = world * mView;
    gl_Position = view * mProj;
    vec3 normal = normalize((vec4(iNormal, 0.0) * mRotation).xyz + vec3(0.0, 0.0001, 0.0));
    vec3 toLight = -vec3(lights[0], lights[1], lights[2]);
    float lit = max(dot(normal, normalize(toLight + vec3(0.0, 0.0001, 0.0))), 0.0);
    vec3 ambient = vec3(lights[3], lights[4], lights[5]);
    vec3 diffuse = vec3(lights[7], lights[8], lights[9]);
    vDiffuse = vec4(min(ambient + diffuse * (0.5 + 0.5 * lit), vec3(1.0)), 1.0);
    float fogRange = fFogEnd - fFogStart;
    vTexCoord1 = vec4(fogRange > 0.0 ? clamp((fFogEnd - view.z) / fogRange, 0.0, 1.0) : 1.0);
    vTexCoord0 = iTexCoord0;
  }
}

pixel_shader PlaneTreePS {
  void main() {
    vec4 tex = texture(treesSampler, vTexCoord0.xy);
    float fade = float((dwTFactor >> 24) & 0xFF) / 255.0;
    vec3 colour = mix(vFogColor.rgb, tex.rgb * vDiffuse.rgb, vTexCoord1.x);
    oColor = vec4(colour, tex.a * fade);
  }
}

vertex_shader PlaneTreeShadowVS {
  void main() {
    vec4 world = vec4((vec4(iPosition.xyz, 1.0) * mRotation).xyz + iPosition1.xyz, 1.0);
    gl_Position = world * mViewProj;
    vTexCoord0 = iTexCoord0;
  }
}

pixel_shader PlaneTreeShadowPS {
  void main() { oColor = vec4(1.0, 1.0, 1.0, texture(treesSampler, vTexCoord0.xy).a); }
}
