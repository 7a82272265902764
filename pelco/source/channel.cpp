// Channel hooks of the camera object. The main video stream is connected by
// the streaming paths; until they exist an open of it is not supported.
#include "pelco/result_codes.h"
#include "pelco/source/pelco_media_source.h"

int TPelcoMediaSource::__OpenChannel(unsigned long long stream) {
    if (stream == 0) return has_audio ? 0 : ERR_NO_STREAM;
    if (stream != 1) return ERR_NO_STREAM;
    return ERR_NOT_SUPPORTED;
}

int TPelcoMediaSource::__CloseChannel(unsigned long long) { return 0; }
