// The notes book: the current frame of the book's video ("Notes.bik"), bound by the book to
// tNotesbook, drawn opaque. The video plays its page turns between the pages' rest frames;
// a modder who replaces the video keeps those frame numbers (see the notes book's code).
texture tNotesbook;

technique Notesbook
{
    pass P0
    {
        ZEnable = False;
        ZWriteEnable = False;
        CullMode = None;
        Lighting = False;
        FogEnable = False;
        AlphaBlendEnable = False;

        Texture[0] = <tNotesbook>;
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
