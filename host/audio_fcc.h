// Codec code texts of the host's audio type numbers.
#pragma once

#include "host/host_api.h"

// The four-character codec code of an audio type ("G726" for 5); "NONE" for
// a number the host does not know. The text is the host's: read it, never write it.
HOST_API char* get_fcc(int audio_type);
