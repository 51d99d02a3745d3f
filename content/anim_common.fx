// Runs around the draws of a key-frame animated model blended in shaders: the model's
// block begins this pass before its materials, each of which then runs one of the
// material effects "ts", "tn", "ns" or "nn" with the vertex and pixel shaders.
technique AnimCommon
{
    pass P0
    {
        ZEnable = True;
        ZWriteEnable = True;
        AlphaBlendEnable = False;
    }
}
