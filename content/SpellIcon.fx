// A spell icon of the code-built spell book, in two passes: the icon video (tIcon), then its
// glow video (tGlow) added over it. An icon that is not selected draws the first pass only,
// so a modder's glow shows only on the chosen spell.
texture tIcon;
texture tGlow;

technique SpellIcon
{
    pass Icon
    {
        ZEnable = False;
        ZWriteEnable = False;
        CullMode = None;
        Lighting = False;
        FogEnable = False;
        AlphaBlendEnable = True;
        SrcBlend = SrcAlpha;
        DestBlend = InvSrcAlpha;

        Texture[0] = <tIcon>;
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
    pass Glow
    {
        // Added: black in the glow video leaves the icon as it is.
        AlphaBlendEnable = True;
        SrcBlend = One;
        DestBlend = One;
        Texture[0] = <tGlow>;
    }
}
