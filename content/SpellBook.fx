// The code-built spell book's book: the page-turning video (tSpellbook, bound by the book)
// drawn opaque in pixels. Loaded as "Spellbook" and, as the book's own changeable copy, as
// "SpellBook" (file names are found whatever their case).
texture tSpellbook;

technique SpellBook
{
    pass P0
    {
        ZEnable = False;
        ZWriteEnable = False;
        CullMode = None;
        Lighting = False;
        FogEnable = False;
        AlphaBlendEnable = False;

        Texture[0] = <tSpellbook>;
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
