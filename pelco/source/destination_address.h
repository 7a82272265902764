// The camera's RTP destination address from its dotted text, read the way
// the camera's configuration has always been read: empty or blank parts are
// skipped, each part counts by its leading number, and its low eight bits
// are the byte.
#pragma once

#include <cstdint>

// Fills out[0..3] from the first four usable parts; false when fewer than
// four parts remain (nothing is then read beyond the text).
bool parse_destination_address(const char* text, uint8_t out[4]);
