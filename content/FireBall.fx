// The fire ball: a trail of square flames left behind a point flying along a path. Each
// flame plays the tiles of the sheet sFire (left to right, top to bottom) and then goes out.
// The game reads these values; one that is missing, zero or negative takes the default in
// brackets (integers and sizes are at least 1):
//   dwTexWidth         - pixels across the sheet, for reference (256)
//   dwTexPerLine       - tiles per line and per column of the sheet, at most 16 (4)
//   dwFrameTexLifeTime - steps each tile is shown, at most 64 (2); a flame lives
//                        dwTexPerLine x dwTexPerLine x dwFrameTexLifeTime steps
//   fFireFrameSize     - side of one flame in world units (1)
//   fDistBetweenFrames - distance between two flames of the trail (1)
//   fSpeed             - flight speed in units a second; the ball takes
//                        fSpeed / fDistBetweenFrames / 30 steps (at most 256) each fixed step of
//                        the game, and flies nowhere below one (30; 0 holds it still)
//   fDistance          - kept for scripts, not used by the ball (1)
//   fMoveRadius        - radius of a circle path and of a line path's spiral (1; 0 allowed)
//   dwPosPerGU         - path points per unit of length, at most 1000 (4)
// The game puts the tile's offset in the texture matrix (d3d_Texture0, offset in its third
// row); the vertex shader applies it to the flame's corner coordinates.
int dwTexWidth = 256;
int dwTexPerLine = 4;
int dwFrameTexLifeTime = 2;
float fFireFrameSize = 1.6;
float fDistBetweenFrames = 0.25;
float fSpeed = 7.5;
float fDistance = 20.0;
float fMoveRadius = 1.5;
int dwPosPerGU = 4;

texture tFire;
string sFire = "fireBall.tga";
sampler2D FireSampler = sampler_state
{
    Texture = <tFire>;
    MinFilter = Linear; MagFilter = Linear; MipFilter = None;
    AddressU = Clamp; AddressV = Clamp;
};

technique FireBall
{
    pass P0
    {
        VertexShader = FireBallVS;
        PixelShader = FireBallPS;
        ZEnable = True;
        ZWriteEnable = False;
        CullMode = None;
        Lighting = False;
        AlphaBlendEnable = True;
        SrcBlend = SrcAlpha;
        DestBlend = One;
    }
}

vertex_shader FireBallVS {
  void main() {
    gl_Position = iPosition * d3d_WorldViewProj;
    // (u, v, 1) times the texture matrix: the corner's place inside the current tile.
    vTexCoord0 = vec4((vec4(iTexCoord0.xy, 1.0, 0.0) * d3d_Texture0).xy, 0.0, 1.0);
  }
}

pixel_shader FireBallPS {
  void main() { oColor = texture(FireSampler, vTexCoord0.xy); }
}
