// H.264 NAL unit helpers: Annex B splitting, NAL types and the RTP payload
// header bytes of RFC 6184.
#pragma once

#include <cstddef>
#include <cstdint>

namespace media::h264 {

enum NalType : uint8_t {
    kNalSlice = 1,
    kNalIdr = 5,
    kNalSei = 6,
    kNalSps = 7,
    kNalPps = 8,
    kNalStapA = 24,  // RFC 6184 section 5.7.1
    kNalFuA = 28,    // RFC 6184 section 5.8
};

inline uint8_t nal_type(uint8_t header) { return header & 0x1F; }

// The four-byte Annex B start code written in front of every unit.
constexpr uint8_t kStartCode[4] = {0x00, 0x00, 0x00, 0x01};
constexpr size_t kStartCodeSize = sizeof kStartCode;

// Parameter sets put in front of an IDR picture (each a NAL unit with its
// header byte); a length of 0 leaves that set out.
struct ParameterSets {
    const uint8_t* sps = nullptr;
    size_t sps_length = 0;
    const uint8_t* pps = nullptr;
    size_t pps_length = 0;
};

// What goes in front of a unit's header byte: a start code, and each set
// present followed by another start code, so that the picture decodes
// wherever a recording begins.
inline size_t unit_prefix_size(const ParameterSets& sets) {
    return kStartCodeSize + (sets.sps_length ? sets.sps_length + kStartCodeSize : 0) +
           (sets.pps_length ? sets.pps_length + kStartCodeSize : 0);
}
// Writes the prefix (unit_prefix_size bytes) and answers the bytes written.
size_t write_unit_prefix(const ParameterSets& sets, uint8_t* out);

// Finds the next 00 00 01 at or after from; answers its offset, or length.
size_t find_start_code(const uint8_t* data, size_t length, size_t from);

// Walks an Annex B byte stream unit by unit (start codes of 3 or 4 bytes).
class AnnexBReader {
public:
    AnnexBReader(const uint8_t* data, size_t length);
    // The next NAL unit without its start code; false at the end.
    bool next(const uint8_t*& nal, size_t& nal_length);

private:
    const uint8_t* data_;
    size_t length_;
    size_t at_;
};

// The units of a STAP-A payload (RFC 6184 section 5.7.1): behind the STAP-A
// header byte, each unit is a 16-bit size and that many bytes. The sizes are
// the camera's: each is checked against the payload before its unit is read.
class StapAReader {
public:
    StapAReader(const uint8_t* payload, size_t length) : payload_(payload), length_(length) {}
    // The next unit; false at the end of the payload, or at a unit that is
    // empty or runs past it (then whole() is false and nothing more is read).
    bool next(const uint8_t*& nal, size_t& nal_length) {
        if (at_ >= length_) return false;
        if (at_ + 2 > length_) return stop();
        const size_t size = (static_cast<size_t>(payload_[at_]) << 8) | payload_[at_ + 1];
        if (size == 0 || at_ + 2 + size > length_) return stop();
        nal = payload_ + at_ + 2;
        nal_length = size;
        at_ += 2 + size;
        return true;
    }
    // Every unit read so far was whole, and so was the payload's end.
    bool whole() const { return whole_; }

private:
    bool stop() {
        whole_ = false;
        at_ = length_;
        return false;
    }

    const uint8_t* payload_;
    size_t length_;
    size_t at_ = 1;  // past the STAP-A header byte
    bool whole_ = true;
};

// FU-A indicator and header for a fragment of the unit whose header is nal_header.
inline uint8_t fu_indicator(uint8_t nal_header) { return static_cast<uint8_t>((nal_header & 0xE0) | kNalFuA); }
inline uint8_t fu_header(uint8_t nal_header, bool start, bool end) {
    return static_cast<uint8_t>((start ? 0x80 : 0) | (end ? 0x40 : 0) | nal_type(nal_header));
}
// The unit's header rebuilt from an FU indicator and FU header.
inline uint8_t fu_nal_header(uint8_t indicator, uint8_t header) {
    return static_cast<uint8_t>((indicator & 0xE0) | (header & 0x1F));
}

// Removes emulation prevention bytes (00 00 03 -> 00 00). Writes at most
// capacity bytes; answers the bytes written, or -1 when out is too small.
int unescape_rbsp(const uint8_t* in, size_t length, uint8_t* out, size_t capacity);

}  // namespace media::h264
