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

// A camera script; presets are the scripts the camera lists.
struct CameraScript {
    std::string name;
    bool has_description = false;
    std::string description;
};

// Where the last PTZ and lens requests left the camera.
struct PtzState {
    int pan_velocity = 0;
    int tilt_velocity = 0;
    unsigned int zoom = 0;
    unsigned int focus = 0;
    std::vector<std::string> scripts_ran;  // in the order ExecuteScript ran them
};

class CameraState {
public:
    // A camera that streams H.264 1080p at 30 fps with an empty second stream.
    CameraState();

    // Replaces the state with the one described in path (see tests/data/soap/README.md);
    // false with a reason on a line it cannot read.
    bool load(const std::string& path, std::string& error);

    // The whole state in the format load() reads, with the PTZ lines and the
    // scripts that ran, so a test can read back what the camera was told.
    std::string describe() const;

    std::vector<StreamSetting> stream(int id) const;
    std::vector<IntRangeOption> options() const;

    // A saved stream entry whose descriptiveName is empty deletes the stream
    // down to what was sent; any other entry updates settings by name.
    void save_stream(int id, const std::vector<StreamSetting>& settings);

    int save_count() const;

    std::vector<CameraScript> scripts() const;
    // The maxEntries the camera answers: its script count unless the state sets one.
    int max_entries() const;
    // False when the camera has no script of that name.
    bool execute_script(const std::string& name);
    void set_velocity(int pan, int tilt);
    void set_zoom(unsigned int in_out);
    void set_focus(unsigned int near_far);
    PtzState ptz() const;

private:
    mutable std::mutex mutex_;
    std::map<int, std::vector<StreamSetting>> streams_;
    std::vector<IntRangeOption> options_;
    int saves_ = 0;
    std::vector<CameraScript> scripts_;
    int max_entries_ = -1;
    PtzState ptz_;
};

}  // namespace camsim
