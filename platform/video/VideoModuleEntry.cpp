// The video module's one exported symbol: the table of its codecs.
#include "platform/VideoModule.h"
#include "platform/video/VideoPictureCodec.h"
#include "platform/video/VideoTrackCodec.h"

namespace {

IVideoPicture* NewPicture() { return new CVideoPictureCodec; }
IVideoTrack* NewTrack() { return new CVideoTrackCodec; }

constexpr SVideoModule MODULE{VIDEO_MODULE_VERSION, &NewPicture, &NewTrack};

}  // namespace

extern "C" __attribute__((visibility("default"))) const SVideoModule* CorvanexVideoModule() { return &MODULE; }
