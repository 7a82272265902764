// A private temporary directory (mkdtemp), removed with its contents when the
// object goes away. Tests use it for MSB_ROOT trees and log files.
#pragma once

#include <string>

namespace testsupport {

class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }
    // Writes text into name (creating parent directories); returns its path.
    std::string write(const std::string& name, const std::string& text) const;

private:
    std::string path_;
};

}  // namespace testsupport

namespace testsupport {

// A private host tree for one test process: a temporary directory with a copy
// of share/pelco.inf (or the given description text, or none), exported as
// MSB_ROOT so the host stand-in reads and writes nothing outside it.
class MsbRoot {
public:
    enum class Description { shipped, none };
    explicit MsbRoot(Description d = Description::shipped);
    explicit MsbRoot(const std::string& description_text);
    ~MsbRoot();
    const std::string& path() const { return dir_.path(); }

private:
    TempDir dir_;
};

}  // namespace testsupport
