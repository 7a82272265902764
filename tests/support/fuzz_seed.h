// A test table whose rows also seed a fuzz corpus: each row's input must
// stand in the corpus byte for byte, so a row added to the table and not to
// the corpus is caught. PELCO_WRITE_FUZZ_CORPUS=1 writes the file first.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace testsupport {

template <typename Byte>
void expect_fuzz_seed(const std::string& path, const std::vector<Byte>& input) {
    static_assert(sizeof(Byte) == 1, "seeds are bytes");
    if (const char* write = std::getenv("PELCO_WRITE_FUZZ_CORPUS"); write && *write == '1') {
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(input.data()), static_cast<std::streamsize>(input.size()));
    }
    std::ifstream file(path, std::ios::binary);
    const std::vector<char> seed((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    const std::vector<char> expected(input.begin(), input.end());
    EXPECT_EQ(seed, expected) << path;
}

}  // namespace testsupport
