// The sun as the water mirrors it: a camera-facing sprite (a strip of 8 vertices, (u, v) over the whole square)
// that adds its glow and its rays to what lies behind it. The time of day sets the glow and
// ray textures of the keyframe in force (In) and of the next one (Out) and mixes them by
// the texture factor's alpha. The sprite writes no depth, so that anything drawn after it
// in front of it covers it (the flares see that).
texture tSunGlowIn;
texture tSunGlowOut;
texture tSunRaysIn;
texture tSunRaysOut;

sampler2D GlowInSampler = sampler_state { Texture = <tSunGlowIn>; MinFilter = Linear; MagFilter = Linear; MipFilter = None; AddressU = Clamp; AddressV = Clamp; };
sampler2D GlowOutSampler = sampler_state { Texture = <tSunGlowOut>; MinFilter = Linear; MagFilter = Linear; MipFilter = None; AddressU = Clamp; AddressV = Clamp; };
sampler2D RaysInSampler = sampler_state { Texture = <tSunRaysIn>; MinFilter = Linear; MagFilter = Linear; MipFilter = None; AddressU = Clamp; AddressV = Clamp; };
sampler2D RaysOutSampler = sampler_state { Texture = <tSunRaysOut>; MinFilter = Linear; MagFilter = Linear; MipFilter = None; AddressU = Clamp; AddressV = Clamp; };

technique SunReflection
{
    pass P0
    {
        VertexShader = SunVS;
        PixelShader = SunPS;
        ZEnable = True;
        ZWriteEnable = False;
        ZFunc = LessEqual;
        CullMode = None;
        Lighting = False;
        FogEnable = False;
        AlphaBlendEnable = True;
        SrcBlend = SrcAlpha;
        DestBlend = One;
        AlphaTestEnable = False;
    }
}

vertex_shader SunVS {
  void main() {
    gl_Position = iPosition * d3d_WorldViewProj;
    vTexCoord0 = iTexCoord0;
    vFog = 1.0;
  }
}

pixel_shader SunPS {
  void main() {
    vec2 uv = vTexCoord0.xy;
    float k = d3d_TextureFactor.a;
    vec4 glow = mix(texture(GlowInSampler, uv), texture(GlowOutSampler, uv), k);
    vec4 rays = mix(texture(RaysInSampler, uv), texture(RaysOutSampler, uv), k);
    vec3 colour = glow.rgb * glow.a + rays.rgb * rays.a;
    oColor = vec4(colour, 1.0);
  }
}
