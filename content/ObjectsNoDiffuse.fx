// The towns' buildings and other scenery: the model's texture as it is, unlit (the palette
// textures carry their own shading), depth tested, back faces culled. Modders: give a
// scenery entry this effect name as its [8] (and its gizmo's [2][2]).
technique ObjectsNoDiffuse
{
    pass P0
    {
        ZEnable = True;
        ZWriteEnable = True;
        CullMode = CCW;
        Lighting = False;
        AlphaBlendEnable = False;
        AlphaTestEnable = True;
        AlphaRef = 0x80;
        AlphaFunc = GreaterEqual;

        ColorOp[0] = SelectArg1;
        ColorArg1[0] = Texture;
        AlphaOp[0] = SelectArg1;
        AlphaArg1[0] = Texture;
        ColorOp[1] = Disable;
        AlphaOp[1] = Disable;

        MinFilter[0] = Linear;
        MagFilter[0] = Linear;
        AddressU[0] = Wrap;
        AddressV[0] = Wrap;
    }
}
