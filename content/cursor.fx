// The mouse cursor: a textured quad in screen pixels. The cursor object puts its picture
// on stage 0; the picture's alpha cuts its outline.
technique Cursor
{
    pass P0
    {
        ZEnable = False;
        ZWriteEnable = False;
        CullMode = None;
        Lighting = False;
        FogEnable = False;
        AlphaBlendEnable = True;
        SrcBlend = SrcAlpha;
        DestBlend = InvSrcAlpha;
        AlphaTestEnable = False;

        ColorOp[0] = SelectArg1;
        ColorArg1[0] = Texture;
        AlphaOp[0] = SelectArg1;
        AlphaArg1[0] = Texture;
        ColorOp[1] = Disable;
        AlphaOp[1] = Disable;

        MinFilter[0] = Point;
        MagFilter[0] = Point;
        MipFilter[0] = None;
        AddressU[0] = Clamp;
        AddressV[0] = Clamp;
    }
}
