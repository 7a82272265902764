// Reads bits MSB first from a bounded buffer. Reading past the end never
// touches memory beyond it: it sets the overrun flag and yields zeros, so a
// decoder checks ok() once at the end instead of after every field.
#pragma once

#include <cstddef>
#include <cstdint>

namespace media {

class BitReader {
public:
    BitReader(const uint8_t* data, size_t length) : data_(data), bits_(length * 8) {}

    uint32_t bits(int n) {
        uint32_t v = 0;
        for (int i = 0; i < n; ++i) v = (v << 1) | bit();
        return v;
    }
    uint32_t bit() {
        if (pos_ >= bits_) {
            overrun_ = true;
            return 0;
        }
        uint32_t b = (data_[pos_ / 8] >> (7 - pos_ % 8)) & 1u;
        ++pos_;
        return b;
    }
    void skip(size_t n) {
        if (bits_ - pos_ < n) {
            pos_ = bits_;
            overrun_ = true;
        } else {
            pos_ += n;
        }
    }
    // ue(v) of H.264 section 9.1; more than 31 leading zeros is malformed.
    uint32_t ue() {
        int zeros = 0;
        while (bit() == 0) {
            if (overrun_ || ++zeros > 31) {
                overrun_ = true;
                return 0;
            }
        }
        return zeros == 0 ? 0 : ((1u << zeros) - 1u) + bits(zeros);
    }
    int32_t se() {
        uint32_t k = ue();
        return (k & 1) ? static_cast<int32_t>((k + 1) / 2) : -static_cast<int32_t>(k / 2);
    }
    bool ok() const { return !overrun_; }
    size_t position() const { return pos_; }

private:
    const uint8_t* data_;
    size_t bits_;
    size_t pos_ = 0;
    bool overrun_ = false;
};

}  // namespace media
