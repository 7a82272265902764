// What the simulated camera remembers between SOAP calls: the settings of its
// two video streams, the option ranges it advertises, and its PTZ/lens state.
#pragma once

#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace camsim {

// One named stream setting; kind says which value member the camera answers with.
struct StreamSetting {
    enum class Kind { None, String, Decimal, Int, Bool, Resolution };
    std::string name;
    Kind kind = Kind::None;
    std::string text;         // String and Decimal
    unsigned int number = 0;  // Int
    bool flag = false;        // Bool
    int width = 0, height = 0;
};

struct IntRangeOption {
    std::string name;
    bool has_range = false;
    int min_value = 0;
    int max_value = 0;
};

class CameraState {
public:
    // A camera that streams H.264 1080p at 30 fps with an empty second stream.
    CameraState();

    // Replaces the state with the one described in path (see tests/data/soap/README.md);
    // false with a reason on a line it cannot read.
    bool load(const std::string& path, std::string& error);

    std::vector<StreamSetting> stream(int id) const;
    std::vector<IntRangeOption> options() const;

    // A saved stream entry whose descriptiveName is empty deletes the stream
    // down to what was sent; any other entry updates settings by name.
    void save_stream(int id, const std::vector<StreamSetting>& settings);

    int save_count() const;

private:
    mutable std::mutex mutex_;
    std::map<int, std::vector<StreamSetting>> streams_;
    std::vector<IntRangeOption> options_;
    int saves_ = 0;
};

}  // namespace camsim
