// The cloud layer of the world map: a wide, flat dome above the eye whose texture drifts.
// The object reads fCloudsSpeed and fCloudsSpeedScale (texture lengths per fixed step) and
// mScale, and sets mAnim (the drift of the clouds) and mAnimScale (a slower drift of a
// second, larger copy). The time of day sets tCloudsIn and tCloudsOut and mixes them by the
// texture factor's alpha; the clouds thin out towards the rim of the layer.
float fCloudsSpeed = 0.0002;
float fCloudsSpeedScale = 0.00005;
float4x4 mScale = {0.5, 0, 0, 0,  0, 0.5, 0, 0,  0, 0, 1, 0,  0, 0, 0, 1};
float4x4 mAnim;
float4x4 mAnimScale;
texture tCloudsIn;
texture tCloudsOut;

sampler2D CloudsInSampler = sampler_state
{
    Texture = <tCloudsIn>;
    MinFilter = Linear; MagFilter = Linear; MipFilter = None; AddressU = Wrap; AddressV = Wrap;
};
sampler2D CloudsOutSampler = sampler_state
{
    Texture = <tCloudsOut>;
    MinFilter = Linear; MagFilter = Linear; MipFilter = None; AddressU = Wrap; AddressV = Wrap;
};

technique Clouds
{
    pass P0
    {
        VertexShader = CloudsVS;
        PixelShader = CloudsPS;
        ZEnable = False;
        ZWriteEnable = False;
        CullMode = None;
        Lighting = False;
        FogEnable = False;
        AlphaBlendEnable = True;
        SrcBlend = SrcAlpha;
        DestBlend = InvSrcAlpha;
        AlphaTestEnable = False;
    }
}

vertex_shader CloudsVS {
  void main() {
    gl_Position = iPosition * d3d_WorldViewProj;
    vec4 uv = vec4(iTexCoord0.xy, 1.0, 0.0);
    vTexCoord0 = vec4((uv * mAnim).xy, (uv * mAnimScale).xy);
    // The layer's (u, v) span its disc: the clouds thin out towards its rim.
    vTexCoord1 = vec4(1.0 - smoothstep(0.3, 0.5, length(iTexCoord0.xy - vec2(0.5))), 0.0, 0.0, 0.0);
    vFog = 1.0;
  }
}

pixel_shader CloudsPS {
  void main() {
    vec4 a = texture(CloudsInSampler, vTexCoord0.xy) * texture(CloudsInSampler, vTexCoord0.zw);
    vec4 b = texture(CloudsOutSampler, vTexCoord0.xy) * texture(CloudsOutSampler, vTexCoord0.zw);
    vec4 c = mix(a, b, d3d_TextureFactor.a);
    oColor = vec4(c.rgb, c.a * vTexCoord1.x);
  }
}
