// The ground of the demo continent. The continent reads the settings below and sets the
// matrices each frame: mAnim scrolls the cloud shadows, mMaskCircle centres the mask of the
// near detail on the eye, mShadow takes the ground's (u, v) into the shadow picture (the
// figures drawn white from the light). The mesh's (u, v) run 0..1 over the whole continent.
// Pass 0 draws the ground lit and textured: grass, sand along the shores and under water,
// rock on steep slopes and high ground. Pass 1 adds finer detail in the cells near the eye.
// Pass 2 draws the cells near the eye at once, each pixel shaded a single time: the ground
// of pass 0 with the detail as pass 1 lays it over. Passes 3 and 4 are passes 0 and 2 for
// faces that lie wholly in plain grass (between fGrassMinHeight and fGrassMaxHeight high,
// their normals at least fGrassMinUp upright), where the sand and the rock weigh nothing.
// Lights and fog come from the device's state.
string sName = "Continent1";
int dwLevel = 1;
int dwShadowTexSize = 512;
int dwVertexBufferSize = 65535;
int dwIndexBufferSize = 196608;
float fCloudsSpeed = 0.0004;
float fShadowStrength = 0.55;
float fGrassMinHeight = 4.0;
float fGrassMaxHeight = 62.0;
float fGrassMinUp = 0.9;
float4x4 mAnim;
float4x4 mMaskCircle;
float4x4 mShadow;
texture tShadow;
texture tGrass;
string sGrass = "Continent1Grass.dds";
texture tRock;
string sRock = "Continent1Rock.dds";
texture tSand;
string sSand = "Continent1Sand.dds";
texture tClouds;
string sClouds = "Continent1Clouds.dds";
texture tMask;
string sMask = "Continent1Mask.tga";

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
sampler2D CloudSampler = sampler_state
{
    Texture = <tClouds>;
    MinFilter = Linear; MagFilter = Linear; MipFilter = Point; AddressU = Wrap; AddressV = Wrap;
};
// The detail circle around the eye; nothing outside it.
sampler2D MaskSampler = sampler_state
{
    Texture = <tMask>;
    MinFilter = Linear; MagFilter = Linear; MipFilter = None;
    AddressU = Border; AddressV = Border; BorderColor = 0x00000000;
};
// Outside the light's view there is no shadow: the border is black.
sampler2D ShadowSampler = sampler_state
{
    Texture = <tShadow>;
    MinFilter = Linear; MagFilter = Linear; MipFilter = None;
    AddressU = Border; AddressV = Border; BorderColor = 0x00000000;
};

technique GF3
{
    pass P0
    {
        VertexShader = GroundVS;
        PixelShader = GroundShadowPS;
        ZEnable = True;
        ZWriteEnable = True;
        CullMode = CCW;
        AlphaBlendEnable = False;
        AlphaTestEnable = False;
    }
    pass P1
    {
        VertexShader = GroundVS;
        PixelShader = DetailPS;
        ZEnable = True;
        ZWriteEnable = False;
        ZFunc = LessEqual;
        CullMode = CCW;
        AlphaBlendEnable = True;
        SrcBlend = DestColor;
        DestBlend = SrcColor;
        AlphaTestEnable = False;
    }
    pass P2
    {
        VertexShader = GroundVS;
        PixelShader = GroundShadowDetailPS;
        ZEnable = True;
        ZWriteEnable = True;
        CullMode = CCW;
        AlphaBlendEnable = False;
        AlphaTestEnable = False;
    }
    pass P3
    {
        VertexShader = GroundVS;
        PixelShader = GrassShadowPS;
        ZEnable = True;
        ZWriteEnable = True;
        CullMode = CCW;
        AlphaBlendEnable = False;
        AlphaTestEnable = False;
    }
    pass P4
    {
        VertexShader = GroundVS;
        PixelShader = GrassShadowDetailPS;
        ZEnable = True;
        ZWriteEnable = True;
        CullMode = CCW;
        AlphaBlendEnable = False;
        AlphaTestEnable = False;
    }
}

technique WithoutShadows
{
    pass P0
    {
        VertexShader = GroundVS;
        PixelShader = GroundPS;
        ZEnable = True;
        ZWriteEnable = True;
        CullMode = CCW;
        AlphaBlendEnable = False;
        AlphaTestEnable = False;
    }
    pass P1
    {
        VertexShader = GroundVS;
        PixelShader = DetailPS;
        ZEnable = True;
        ZWriteEnable = False;
        ZFunc = LessEqual;
        CullMode = CCW;
        AlphaBlendEnable = True;
        SrcBlend = DestColor;
        DestBlend = SrcColor;
        AlphaTestEnable = False;
    }
    pass P2
    {
        VertexShader = GroundVS;
        PixelShader = GroundDetailPS;
        ZEnable = True;
        ZWriteEnable = True;
        CullMode = CCW;
        AlphaBlendEnable = False;
        AlphaTestEnable = False;
    }
    pass P3
    {
        VertexShader = GroundVS;
        PixelShader = GrassPS;
        ZEnable = True;
        ZWriteEnable = True;
        CullMode = CCW;
        AlphaBlendEnable = False;
        AlphaTestEnable = False;
    }
    pass P4
    {
        VertexShader = GroundVS;
        PixelShader = GrassDetailPS;
        ZEnable = True;
        ZWriteEnable = True;
        CullMode = CCW;
        AlphaBlendEnable = False;
        AlphaTestEnable = False;
    }
}

glsl {
  // The ground's own colour at tiling coordinates t, for a height above the water and the
  // up component of the normal.
  vec3 GroundColour(vec2 t, float height, float up) {
    vec3 grass = texture(GrassSampler, t).rgb;
    vec3 rock = texture(RockSampler, t * 0.5).rgb;
    vec3 sand = texture(SandSampler, t * 1.5).rgb;
    float shore = 1.0 - smoothstep(1.0, fGrassMinHeight, height);
    float steep = max(1.0 - smoothstep(0.78, fGrassMinUp, up), smoothstep(fGrassMaxHeight, 80.0, height));
    return mix(mix(grass, sand, shore), rock, steep);
  }

  // The detail's grey at tiling coordinates t inside the mask's circle at m: 0.5 keeps the
  // colour it is laid over, the finer grass brightens and darkens it.
  float DetailGrey(vec2 t, vec2 m) {
    float mask = texture(MaskSampler, m).a;
    vec3 detail = texture(GrassSampler, t * 7.0).rgb;
    float l = dot(detail, vec3(0.3, 0.59, 0.11)) / 0.45;
    return mix(0.5, 0.5 * l, 0.5 * mask);
  }

  // The ground colour c with the detail grey d as pass 1's blending lays it over (source x
  // dest + dest x source: twice the fogged detail times the fogged ground), given back
  // before the fog that follows every pixel shader (the fog colour when its alpha is not 0,
  // the fog factor) so that the fog turns it into that product.
  vec3 WithDetail(vec3 c, float d, vec4 fogColour, float fog) {
    if (fogColour.a == 0.0) return 2.0 * d * c;
    float f = clamp(fog, 0.0, 1.0);
    vec3 blended = 2.0 * mix(fogColour.rgb, vec3(d), f) * mix(fogColour.rgb, c, f);
    return f > 0.0 ? (blended - (1.0 - f) * fogColour.rgb) / f : blended;
  }
}

vertex_shader GroundVS {
  void main() {
    gl_Position = iPosition * d3d_WorldViewProj;
    vec3 eye = (iPosition * d3d_WorldView).xyz;
    vec3 n = normalize(iNormal * d3d_NormalMatrix);
    vec3 light = d3d_Ambient.rgb;
    for (int i = 0; i < d3d_LightCount; ++i) {
      vec3 l = d3d_LightType[i] == 3 ? -d3d_LightDirection[i] : normalize(d3d_LightPosition[i] - eye);
      light += d3d_LightAmbient[i].rgb + d3d_LightDiffuse[i].rgb * max(dot(n, l), 0.0);
    }
    // Without any light the ground is shown fully lit rather than black.
    if (d3d_LightCount == 0) light = vec3(1.0);
    vDiffuse = vec4(clamp(light, 0.0, 1.0), 1.0);
    vec4 uv = vec4(iTexCoord0.xy, 1.0, 0.0);
    vTexCoord0 = vec4(iTexCoord0.xy * 64.0, iTexCoord0.xy);
    vTexCoord1 = vec4((vec4(iTexCoord0.xy * 3.0, 1.0, 0.0) * mAnim).xy, (uv * mMaskCircle).xy);
    vTexCoord2 = vec4((uv * mShadow).xy, iPosition.y, iNormal.y);
    vFog = d3d_FogFactor(d3d_LightFlags.w != 0 ? length(eye) : abs(eye.z));
  }
}

pixel_shader GroundPS {
  void main() {
    vec3 ground = GroundColour(vTexCoord0.xy, vTexCoord2.z, vTexCoord2.w);
    vec3 clouds = texture(CloudSampler, vTexCoord1.xy).rgb;
    oColor = vec4(ground * clouds * vDiffuse.rgb, 1.0);
  }
}

pixel_shader GroundShadowPS {
  void main() {
    vec3 ground = GroundColour(vTexCoord0.xy, vTexCoord2.z, vTexCoord2.w);
    vec3 clouds = texture(CloudSampler, vTexCoord1.xy).rgb;
    float shadow = texture(ShadowSampler, vTexCoord2.xy).r;
    oColor = vec4(ground * clouds * vDiffuse.rgb * (1.0 - fShadowStrength * shadow), 1.0);
  }
}

// Multiplied twice over what is drawn (source x dest + dest x source): grey 0.5 keeps the
// colour, the finer grass texture brightens and darkens it inside the mask's circle.
pixel_shader DetailPS {
  void main() {
    oColor = vec4(vec3(DetailGrey(vTexCoord0.xy, vTexCoord1.zw)), 1.0);
  }
}

// Pass 0's ground with pass 1's detail over it in one.
pixel_shader GroundDetailPS {
  void main() {
    vec3 ground = GroundColour(vTexCoord0.xy, vTexCoord2.z, vTexCoord2.w);
    vec3 clouds = texture(CloudSampler, vTexCoord1.xy).rgb;
    float detail = DetailGrey(vTexCoord0.xy, vTexCoord1.zw);
    oColor = vec4(WithDetail(ground * clouds * vDiffuse.rgb, detail, d3d_FogColor, vFog), 1.0);
  }
}

pixel_shader GroundShadowDetailPS {
  void main() {
    vec3 ground = GroundColour(vTexCoord0.xy, vTexCoord2.z, vTexCoord2.w);
    vec3 clouds = texture(CloudSampler, vTexCoord1.xy).rgb;
    float shadow = texture(ShadowSampler, vTexCoord2.xy).r;
    float detail = DetailGrey(vTexCoord0.xy, vTexCoord1.zw);
    vec3 c = ground * clouds * vDiffuse.rgb * (1.0 - fShadowStrength * shadow);
    oColor = vec4(WithDetail(c, detail, d3d_FogColor, vFog), 1.0);
  }
}

// Passes 0, 2 and their unshadowed twins over plain grass: the grass alone.
pixel_shader GrassPS {
  void main() {
    vec3 clouds = texture(CloudSampler, vTexCoord1.xy).rgb;
    oColor = vec4(texture(GrassSampler, vTexCoord0.xy).rgb * clouds * vDiffuse.rgb, 1.0);
  }
}

pixel_shader GrassShadowPS {
  void main() {
    vec3 clouds = texture(CloudSampler, vTexCoord1.xy).rgb;
    float shadow = texture(ShadowSampler, vTexCoord2.xy).r;
    oColor = vec4(texture(GrassSampler, vTexCoord0.xy).rgb * clouds * vDiffuse.rgb * (1.0 - fShadowStrength * shadow), 1.0);
  }
}

pixel_shader GrassDetailPS {
  void main() {
    vec3 clouds = texture(CloudSampler, vTexCoord1.xy).rgb;
    float detail = DetailGrey(vTexCoord0.xy, vTexCoord1.zw);
    vec3 c = texture(GrassSampler, vTexCoord0.xy).rgb * clouds * vDiffuse.rgb;
    oColor = vec4(WithDetail(c, detail, d3d_FogColor, vFog), 1.0);
  }
}

pixel_shader GrassShadowDetailPS {
  void main() {
    vec3 clouds = texture(CloudSampler, vTexCoord1.xy).rgb;
    float shadow = texture(ShadowSampler, vTexCoord2.xy).r;
    float detail = DetailGrey(vTexCoord0.xy, vTexCoord1.zw);
    vec3 c = texture(GrassSampler, vTexCoord0.xy).rgb * clouds * vDiffuse.rgb * (1.0 - fShadowStrength * shadow);
    oColor = vec4(WithDetail(c, detail, d3d_FogColor, vFog), 1.0);
  }
}
