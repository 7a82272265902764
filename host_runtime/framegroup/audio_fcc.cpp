#include "host/audio_fcc.h"

namespace {

struct AudioCodec {
    int audio_type;
    char fcc[8];
};

// The host's audio type numbers; cameras of this recorder report 5 (G.726).
AudioCodec audio_codecs[] = {
    {1, "PCMU"}, {2, "PCMA"}, {3, "G723"}, {4, "G729"}, {5, "G726"}, {6, "AAC "}, {7, "L16 "},
};
char unknown_codec[8] = "NONE";

}  // namespace

char* get_fcc(int audio_type) {
    for (AudioCodec& codec : audio_codecs)
        if (codec.audio_type == audio_type) return codec.fcc;
    return unknown_codec;
}
