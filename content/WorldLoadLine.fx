// The loading bar of the world map. The program reads the two rectangles below (800 x 600
// units), takes the pictures of the hero's class from the strings and binds them to tBgnd,
// tAlpha and tBar, and sets mShift before it draws.
//   pass 0: the bar. Its picture is a strip of 32 bands, one per progress step; mShift
//           scales v by 1/32 and moves it by progress/32, so the quad shows one band.
//           tAlpha cuts the bar's outline (it is read without the shift).
//   pass 1: the background picture, opaque.
// Mods change the rectangles and the file names here; the strip keeps its 32 bands.
float fX = 200;
float fY = 500;
float fWidth = 400;
float fHeight = 32;
float fXB = 0;
float fYB = 0;
float fWidthB = 800;
float fHeightB = 600;
float4x4 mShift = {1, 0, 0, 0,  0, 0.03125, 0, 0,  0, 0, 1, 0,  0, 0, 0, 1};

string sWarriorBgnd = "loadWarriorBgnd.tga";
string sWarriorAlpha = "loadWarriorAlpha.tga";
string sWarriorBar = "loadWarriorBar.tga";
string sMageBgnd = "loadMageBgnd.tga";
string sMageAlpha = "loadMageAlpha.tga";
string sMageBar = "loadMageBar.tga";
string sValkyrBgnd = "loadValkyrBgnd.tga";
string sValkyrAlpha = "loadValkyrAlpha.tga";
string sValkyrBar = "loadValkyrBar.tga";

texture tBgnd;
texture tAlpha;
texture tBar;

sampler2D BgndSampler = sampler_state
{
    Texture = <tBgnd>;
    MinFilter = Linear; MagFilter = Linear; MipFilter = None; AddressU = Clamp; AddressV = Clamp;
};
sampler2D AlphaSampler = sampler_state
{
    Texture = <tAlpha>;
    MinFilter = Linear; MagFilter = Linear; MipFilter = None; AddressU = Clamp; AddressV = Clamp;
};
sampler2D BarSampler = sampler_state
{
    Texture = <tBar>;
    MinFilter = Point; MagFilter = Point; MipFilter = None; AddressU = Clamp; AddressV = Clamp;
};

technique WorldLoadLine
{
    pass P0
    {
        VertexShader = BarVS;
        PixelShader = BarPS;
        ZEnable = False;
        ZWriteEnable = False;
        CullMode = None;
        Lighting = False;
        FogEnable = False;
        AlphaBlendEnable = True;
        SrcBlend = SrcAlpha;
        DestBlend = InvSrcAlpha;
    }
    pass P1
    {
        VertexShader = BackgroundVS;
        PixelShader = BackgroundPS;
        ZEnable = False;
        ZWriteEnable = False;
        CullMode = None;
        Lighting = False;
        FogEnable = False;
        AlphaBlendEnable = False;
    }
}

vertex_shader BarVS {
  void main() {
    gl_Position = iPosition * d3d_WorldViewProj;
    vec4 uv = vec4(iTexCoord0.xy, 1.0, 0.0);
    // xy: the band of the strip; zw: the quad's own coordinates for the outline.
    vTexCoord0 = vec4((uv * mShift).xy, iTexCoord0.xy);
  }
}

pixel_shader BarPS {
  void main() {
    vec4 bar = texture(BarSampler, vTexCoord0.xy);
    oColor = vec4(bar.rgb, bar.a * texture(AlphaSampler, vTexCoord0.zw).a);
  }
}

vertex_shader BackgroundVS {
  void main() {
    gl_Position = iPosition * d3d_WorldViewProj;
    vTexCoord0 = vec4(iTexCoord0.xy, 0.0, 1.0);
  }
}

pixel_shader BackgroundPS {
  void main() { oColor = vec4(texture(BgndSampler, vTexCoord0.xy).rgb, 1.0); }
}
