// Writes packed frames back out as the elementary stream they carry: the
// payloads, frame after frame, with nothing between them. H.264 frames of the
// driver are Annex B and MPEG-4 frames carry their own start codes, so the
// file plays as .264 or .m4v.
#pragma once

#include <cstdio>

#include "host/host_api.h"

class TSharedObject;

class HOST_API TPackedFrameWriter {
public:
    // Opens (truncates) path for writing; is_open() tells whether it worked.
    explicit TPackedFrameWriter(const char* path);
    ~TPackedFrameWriter();

    bool is_open() const { return file_ != nullptr; }
    // Appends the frame's payload. False, writing nothing, when the object is
    // not a packed frame; false too when the file cannot take the bytes.
    bool write(TSharedObject* frame);
    // Flushes and closes; false when a write or the close failed.
    bool close();

    long long frames() const { return frames_; }
    long long key_frames() const { return key_frames_; }
    long long bytes() const { return bytes_; }

    TPackedFrameWriter(const TPackedFrameWriter&) = delete;
    TPackedFrameWriter& operator=(const TPackedFrameWriter&) = delete;

private:
    FILE* file_ = nullptr;
    bool failed_ = false;
    long long frames_ = 0;
    long long key_frames_ = 0;
    long long bytes_ = 0;
};
