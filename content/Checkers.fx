// The checkered shade laid over a captured scene (the background of the screens shown over
// it) and shown while the device is reset: a full-screen quad whose texture coordinates
// mScale stretches, so that the effect's own small checker texture repeats over the screen.
// The checkers cover half of what is under them: the scene shows through, dimmed.
float4x4 mScale;
texture tChecker;
string sChecker = "checkers.tga";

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
        oColor = vec4(texture(CheckerSampler, vTexCoord0.xy).rgb, 0.5);
    }
}

technique Checkers
{
    pass P0
    {
        ZEnable = False;
        ZWriteEnable = False;
        CullMode = None;
        AlphaBlendEnable = True;
        SrcBlend = SrcAlpha;
        DestBlend = InvSrcAlpha;
        VertexShader = CheckersVS;
        PixelShader = CheckersPS;
    }
}
