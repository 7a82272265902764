/*
 * Builds the temporary trees that tests run in: a directory is created once, files are written
 * beneath it, and the tree holding pelco.inf is announced to the process through MSB_ROOT until
 * its owner is destroyed.
 */
#include "tests/support/temp_dir.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace testsupport {

TempDir::TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "pelco-test-XXXXXX").string();
    // mkdtemp replaces the X's inside pattern itself, so it needs a writable buffer; when it
    // fails, path_ stays empty and the destructor removes nothing.
    if (char* made = ::mkdtemp(pattern.data())) path_ = made;
}

TempDir::~TempDir() {
    std::error_code ec;
    if (!path_.empty()) std::filesystem::remove_all(path_, ec);
}

std::string TempDir::write(const std::string& name, const std::string& text) const {
    std::filesystem::path p = std::filesystem::path(path_) / name;
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
    return p.string();
}

}  // namespace testsupport

namespace testsupport {

MsbRoot::MsbRoot(Description d) {
    if (d == Description::shipped) {
        std::ifstream in(std::string(PELCO_SHARE_DIR) + "/pelco.inf", std::ios::binary);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        dir_.write("pelco.inf", text);
    }
    ::setenv("MSB_ROOT", dir_.path().c_str(), 1);
}

MsbRoot::MsbRoot(const std::string& description_text) {
    dir_.write("pelco.inf", description_text);
    ::setenv("MSB_ROOT", dir_.path().c_str(), 1);
}

// The body runs before dir_ is destroyed, so the variable is gone before the directory it names.
MsbRoot::~MsbRoot() { ::unsetenv("MSB_ROOT"); }

}  // namespace testsupport
