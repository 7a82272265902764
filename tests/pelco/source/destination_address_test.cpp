// How the camera's address text becomes the four bytes of the RTP destination.
#include <gtest/gtest.h>

#include <array>

#include "pelco/source/destination_address.h"

namespace {

struct AddressCase {
    const char* text;
    bool ok;
    std::array<uint8_t, 4> bytes;
};

const AddressCase kAddresses[] = {
    {"192.168.1.10", true, {192, 168, 1, 10}},
    {" 192 .\t168.1 . 10\t", true, {192, 168, 1, 10}},  // blanks and tabs around digits
    {"192..168.1.10", true, {192, 168, 1, 10}},         // the empty part is dropped
    {"192. .168.1.10", true, {192, 168, 1, 10}},        // so is a blank one
    {"10.0.0.300", true, {10, 0, 0, 44}},               // low eight bits
    {"1.2.3.4.5", true, {1, 2, 3, 4}},                  // parts after the fourth are ignored
    {"-1.2x.y.4", true, {255, 2, 0, 4}},                // sign, digits up to another character, none is 0
    {"127.1", false, {}},
    {"camera", false, {}},
    {"", false, {}},
    {"...", false, {}},
};

TEST(DestinationAddress, ReadsTheFirstFourParts) {
    for (const AddressCase& c : kAddresses) {
        uint8_t out[4] = {0xEE, 0xEE, 0xEE, 0xEE};
        ASSERT_EQ(parse_destination_address(c.text, out), c.ok) << '"' << c.text << '"';
        if (c.ok) {
            EXPECT_EQ((std::array<uint8_t, 4>{out[0], out[1], out[2], out[3]}), c.bytes) << '"' << c.text << '"';
        }
    }
    uint8_t out[4];
    EXPECT_FALSE(parse_destination_address(nullptr, out));
}

}  // namespace
