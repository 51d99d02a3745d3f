// The checkered backdrop (shown while the device is reset, and behind some screens): a
// full-screen quad whose texture coordinates mScale stretches, so that the effect's own
// small checker texture repeats over the screen.
float4x4 mScale;
texture tChecker;
string sChecker = "textures/checkers.tga";

sampler CheckerSampler = sampler_state
{
    Texture = <tChecker>;
    MinFilter = Point;
    MagFilter = Point;
    MipFilter = None;
    AddressU = Wrap;
    AddressV = Wrap;
};

vertex_shader CheckersVS
{
    void main()
    {
        gl_Position = iPosition * d3d_WorldViewProj;
        vTexCoord0 = vec4(iTexCoord0.xy, 0.0, 1.0) * mScale;
    }
}

pixel_shader CheckersPS
{
    void main()
    {
        oColor = texture(CheckerSampler, vTexCoord0.xy);
    }
}

technique Checkers
{
    pass P0
    {
        ZEnable = False;
        ZWriteEnable = False;
        CullMode = None;
        AlphaBlendEnable = False;
        VertexShader = CheckersVS;
        PixelShader = CheckersPS;
    }
}
