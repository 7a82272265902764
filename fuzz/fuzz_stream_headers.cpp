// Codec headers from the session description and from the stream: H.264
// sequence parameter sets, MPEG-4 video object layers, Annex B splitting.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "host/media_helpers.h"
#include "media/h264_nal.h"
#include "media/mpeg4_vol.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<unsigned char> copy(data, data + size);  // exact size: ASan sees any overread
    int w = 0, h = 0, cr = 0, cb = 0;
    h264_decode_seq_parameter_set(copy.empty() ? nullptr : copy.data(), static_cast<int>(copy.size()), w, h, cr, cb);
    media::mpeg4::VolInfo vol;
    media::mpeg4::decode_vol(copy.data(), copy.size(), vol);
    media::h264::AnnexBReader reader(copy.data(), copy.size());
    const uint8_t* nal = nullptr;
    size_t length = 0;
    for (int i = 0; i < 10000 && reader.next(nal, length); ++i) {}
    return 0;
}
