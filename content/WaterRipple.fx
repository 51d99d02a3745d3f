// The water of the world map. The water reads the reflection (drawn each frame from the
// camera mirrored in the plane y = 0) through mProj: a view-space position times mProj,
// divided by its third component, is the point of the reflection texture over it. The
// ripples move that point by a wave pattern turned by the caustic bump matrix
// (fBumpEnvMat00..11, set each frame by the water).
int      dwProjClearColor = 0xFF7FA6C8;   // the reflection's background: the sky's colour
float4x4 mProj;
float    fBumpEnvMat00 = 0.0;
float    fBumpEnvMat01 = 0.0;
float    fBumpEnvMat10 = 0.0;
float    fBumpEnvMat11 = 0.0;
float4   vDeepColor = {0.06, 0.22, 0.30, 1.0};
float    fReflectance = 0.7;
texture  tProj;

sampler2D ReflectionSampler = sampler_state
{
    Texture = <tProj>;
    MinFilter = Linear; MagFilter = Linear; MipFilter = None;
    AddressU = Clamp; AddressV = Clamp;
};

technique WaterRipple
{
    pass P0
    {
        VertexShader = WaterRippleVS;
        PixelShader = WaterRipplePS;
        ZEnable = True;
        ZWriteEnable = True;
        CullMode = None;
        Lighting = False;
        AlphaBlendEnable = False;
        AlphaTestEnable = False;
    }
}

vertex_shader WaterRippleVS {
  void main() {
    gl_Position = iPosition * d3d_WorldViewProj;
    vTexCoord0 = (iPosition * d3d_WorldView) * mProj;
    vec4 world = iPosition * d3d_World;
    vTexCoord1 = vec4(world.x, world.z, 0.0, 1.0);
    vFog = d3d_FogFactor(gl_Position.w);  // far water fades into the time of day's fog as the ground does
  }
}

pixel_shader WaterRipplePS {
  void main() {
    vec2 wave = vec2(sin(vTexCoord1.x * 0.35 + vTexCoord1.y * 0.21), cos(vTexCoord1.y * 0.31 - vTexCoord1.x * 0.17));
    vec2 offset = vec2(fBumpEnvMat00 * wave.x + fBumpEnvMat10 * wave.y,
                       fBumpEnvMat01 * wave.x + fBumpEnvMat11 * wave.y);
    vec2 uv = vTexCoord0.xy / max(vTexCoord0.z, 1e-4) + offset;
    vec3 reflected = texture(ReflectionSampler, uv).rgb;
    oColor = vec4(mix(vDeepColor.rgb, reflected, fReflectance), 1.0);
  }
}
