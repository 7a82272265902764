#include "host_runtime/framegroup/packed_frame_writer.h"

#include "host/packed_frame.h"
#include "host/shared_memory.h"
#include "host/shared_object.h"

TPackedFrameWriter::TPackedFrameWriter(const char* path) : file_(path ? std::fopen(path, "wb") : nullptr) {}

TPackedFrameWriter::~TPackedFrameWriter() { close(); }

bool TPackedFrameWriter::write(TSharedObject* frame) {
    if (!file_ || !frame) return false;
    const long long handle = frame->smd_handle();
    const unsigned char* block = static_cast<const unsigned char*>(smd_get(handle));
    if (!block) return false;
    PackedFrameHeader header;
    bool ok = packed_frame_header_of(block, smd_length(handle), &header);
    if (ok) {
        const size_t n = static_cast<size_t>(header.payload_bytes);
        ok = std::fwrite(block + PACKED_FRAME_PAYLOAD_OFFSET, 1, n, file_) == n;
        if (ok) {
            ++frames_;
            if (header.frame_type == PACKED_FRAME_KEY) ++key_frames_;
            bytes_ += header.payload_bytes;
        } else {
            failed_ = true;
        }
    }
    smd_put(handle, const_cast<unsigned char*>(block));
    return ok;
}

bool TPackedFrameWriter::close() {
    if (!file_) return !failed_;
    const bool closed = std::fclose(file_) == 0;
    file_ = nullptr;
    failed_ = failed_ || !closed;
    return !failed_;
}
