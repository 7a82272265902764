// Small host helpers the driver calls: identifiers, bounded copies, marker
// files, and the stream-description decoders.
#pragma once

#include "host/host_api.h"

// A 64-bit identifier from two 32-bit halves: hi in the upper, lo in the lower.
HOST_API unsigned long long make_long_long(int hi, int lo);

// Copies at most size - 1 bytes of src and a NUL into dst (size > 0); the
// bytes behind the copied text are zero. Answers the length copied.
HOST_API int nstrcpy(char* dst, const char* src, int size);

// Creates (or updates the time of) the named file. 0 on success.
HOST_API int touch_file(char* path);

// Decodes the picture size from an H.264 sequence parameter set given without
// its NAL header byte; cr and cb receive the chroma format and bit depth.
// Negative on failure (truncated or malformed set).
HOST_API int h264_decode_seq_parameter_set(unsigned char* sps, int len, int& width, int& height, int& cr, int& cb);

// Decodes the picture size from an MPEG-4 video object layer header whose start
// code (00 00 01 2x) vol points at. The caller gives no length, so the decoder
// reads at most NVR_MPEG4_VOL_MAX_BYTES bytes from vol; negative on failure.
constexpr int NVR_MPEG4_VOL_MAX_BYTES = 64;
HOST_API int nvr_mpeg4_get_resolution(unsigned char* vol, int& width, int& height);

// True when the text is a host name to resolve rather than a dotted IPv4 address.
HOST_API bool is_domain_name(const char* text);
// Resolves name to dotted IPv4 text in out (32 bytes); true on success.
HOST_API bool resolve_ip(char* out, const char* name);
