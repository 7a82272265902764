// Read hook of the camera object: one header-prefixed packet per call. Until
// the streaming paths exist nothing is ever ready.
#include "pelco/result_codes.h"
#include "pelco/source/pelco_media_source.h"

int TPelcoMediaSource::__ReadStreamData(unsigned long long stream, unsigned char*, int) {
    if (stream > 1) return ERR_NOT_SUPPORTED;
    return 0;
}
