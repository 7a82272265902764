#include "media/h264_nal.h"

#include <cstring>

namespace media::h264 {

size_t write_unit_prefix(const ParameterSets& sets, uint8_t* out) {
    uint8_t* at = out;
    std::memcpy(at, kStartCode, kStartCodeSize);
    at += kStartCodeSize;
    const uint8_t* set_bytes[2] = {sets.sps, sets.pps};
    const size_t set_lengths[2] = {sets.sps_length, sets.pps_length};
    for (int i = 0; i < 2; ++i) {
        if (!set_lengths[i]) continue;
        std::memcpy(at, set_bytes[i], set_lengths[i]);
        at += set_lengths[i];
        std::memcpy(at, kStartCode, kStartCodeSize);
        at += kStartCodeSize;
    }
    return static_cast<size_t>(at - out);
}

size_t find_start_code(const uint8_t* data, size_t length, size_t from) {
    for (size_t i = from; i + 3 <= length; ++i)
        if (data[i] == 0 && data[i + 1] == 0 && data[i + 2] == 1) return i;
    return length;
}

AnnexBReader::AnnexBReader(const uint8_t* data, size_t length)
    : data_(data), length_(length), at_(find_start_code(data, length, 0)) {}

bool AnnexBReader::next(const uint8_t*& nal, size_t& nal_length) {
    while (at_ < length_) {
        size_t begin = at_ + 3;
        size_t end = find_start_code(data_, length_, begin);
        at_ = end;
        // A four-byte start code leaves its leading zero behind the previous unit.
        size_t stop = end;
        while (stop > begin && end < length_ && data_[stop - 1] == 0) --stop;
        if (stop > begin) {
            nal = data_ + begin;
            nal_length = stop - begin;
            return true;
        }
    }
    return false;
}

int unescape_rbsp(const uint8_t* in, size_t length, uint8_t* out, size_t capacity) {
    size_t n = 0;
    int zeros = 0;
    for (size_t i = 0; i < length; ++i) {
        if (zeros >= 2 && in[i] == 3) {
            zeros = 0;
            continue;
        }
        if (n >= capacity) return -1;
        out[n++] = in[i];
        zeros = in[i] == 0 ? zeros + 1 : 0;
    }
    return static_cast<int>(n);
}

}  // namespace media::h264
