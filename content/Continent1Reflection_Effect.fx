// The demo continent's ground as the water mirrors it: the coarse reflection mesh, lit by
// the device's lights and fogged by its fog, with the grass, sand and rock picked as on the
// ground itself but without detail, clouds or shadows. The camera looks from below the
// water, so no side of the triangles is culled.
texture tGrass;
string sGrass = "Continent1Grass.dds";
texture tRock;
string sRock = "Continent1Rock.dds";
texture tSand;
string sSand = "Continent1Sand.dds";

// The layers are read from the mip level nearest each pixel's size, not blended between two
// levels: blending reads twice the texels, which a rasteriser without texture hardware pays
// for on every pixel of the ground.
sampler2D GrassSampler = sampler_state
{
    Texture = <tGrass>;
    MinFilter = Linear; MagFilter = Linear; MipFilter = Point; AddressU = Wrap; AddressV = Wrap;
};
sampler2D RockSampler = sampler_state
{
    Texture = <tRock>;
    MinFilter = Linear; MagFilter = Linear; MipFilter = Point; AddressU = Wrap; AddressV = Wrap;
};
sampler2D SandSampler = sampler_state
{
    Texture = <tSand>;
    MinFilter = Linear; MagFilter = Linear; MipFilter = Point; AddressU = Wrap; AddressV = Wrap;
};

technique Reflection
{
    pass P0
    {
        VertexShader = ReflectionVS;
        PixelShader = ReflectionPS;
        ZEnable = True;
        ZWriteEnable = True;
        CullMode = None;
        AlphaBlendEnable = False;
        AlphaTestEnable = False;
    }
}

vertex_shader ReflectionVS {
  void main() {
    gl_Position = iPosition * d3d_WorldViewProj;
    vec3 eye = (iPosition * d3d_WorldView).xyz;
    vec3 n = normalize(iNormal * d3d_NormalMatrix);
    vec3 light = d3d_Ambient.rgb;
    for (int i = 0; i < d3d_LightCount; ++i) {
      vec3 l = d3d_LightType[i] == 3 ? -d3d_LightDirection[i] : normalize(d3d_LightPosition[i] - eye);
      light += d3d_LightAmbient[i].rgb + d3d_LightDiffuse[i].rgb * max(dot(n, l), 0.0);
    }
    if (d3d_LightCount == 0) light = vec3(1.0);
    vDiffuse = vec4(clamp(light, 0.0, 1.0), 1.0);
    vTexCoord0 = vec4(iTexCoord0.xy * 64.0, iPosition.y, iNormal.y);
    vFog = d3d_FogFactor(d3d_LightFlags.w != 0 ? length(eye) : abs(eye.z));
  }
}

pixel_shader ReflectionPS {
  void main() {
    // Only the ground above the water is mirrored in it: the sea bed lies below the plane of
    // the mirror, between it and the camera under the water, and would hide the sky.
    if (vTexCoord0.z < 0.0) discard;
    vec2 t = vTexCoord0.xy;
    float shore = 1.0 - smoothstep(1.0, 4.0, vTexCoord0.z);
    float steep = max(1.0 - smoothstep(0.78, 0.9, vTexCoord0.w), smoothstep(62.0, 80.0, vTexCoord0.z));
    vec3 ground = mix(mix(texture(GrassSampler, t).rgb, texture(SandSampler, t * 1.5).rgb, shore),
                      texture(RockSampler, t * 0.5).rgb, steep);
    oColor = vec4(ground * vDiffuse.rgb, 1.0);
  }
}
