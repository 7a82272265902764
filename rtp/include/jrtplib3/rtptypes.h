// Fixed-width integer types used throughout the RTP library's interface.
#pragma once

#include <cstddef>
#include <cstdint>
