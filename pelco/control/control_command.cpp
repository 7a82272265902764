// The host's control command entry ("msb_control" tree) and the host PTZ
// command numbers it carries.
#include <cstdlib>
#include <cstring>

#include "host/log.h"
#include "host/xmltree.h"
#include "pelco/control/preset_record.h"
#include "pelco/control/storage_estimate.h"
#include "pelco/source/pelco_media_source.h"

namespace {

enum ControlCommand { kCommandQuery = 2, kCommandStorage = 3, kCommandPtz = 11 };
enum PtzCommand {
    kPtzFocusFar = 10,
    kPtzFocusNear = 11,
    kPtzGotoPreset = 12,
    VS_PTZ_GET_PSET_TAB = 15,
    kPtzStart = 23,
    kPtzStop = 24,
};
enum PtzActionNumber { kActionZoomIn = 8, kActionZoomOut = 9, kActionFocusFar = 10, kActionFocusNear = 11, VS_PTZ_HOME = 13 };

constexpr int kQueryAnswer = 64;
constexpr int kDefaultFrameRate = 15;
constexpr size_t kArgSize = 256;
constexpr size_t kAnswerSize = PELCO_PRESET_TABLE_SIZE;

int get(void** tree, const char* key, int def) { return xmltree_get_int(tree, def, "msb_control", key, nullptr); }

// Pan and tilt directions of start actions 0 to 7: up, down, left, right.
struct Direction {
    bool up, down, left, right;
};
constexpr Direction kDirections[8] = {
    {true, false, false, false}, {false, true, false, false}, {false, false, true, false},
    {false, false, false, true}, {true, false, true, false},  {true, false, false, true},
    {false, true, true, false},  {false, true, false, true},
};

// strtol as the host's argument parser: no number reads as 0, and the value
// is taken as a 32-bit int.
int argument_number(const char* arg) { return static_cast<int>(std::strtol(arg, nullptr, 10)); }

}  // namespace

static void start_action(TPelcoMediaSource& src, int n) {
    if (n >= 0 && n < 8) {
        const Direction& d = kDirections[n];
        src.PanTiltAction(d.up, d.down, d.left, d.right);
        return;
    }
    switch (n) {
    case kActionZoomIn: src.ZoomAction(2); break;
    case kActionZoomOut: src.ZoomAction(1); break;
    case kActionFocusFar: src.FocusAction(1); break;
    case kActionFocusNear: src.FocusAction(2); break;
    case VS_PTZ_HOME: log_Debug("VS_PTZ_HOME"); break;
    default: break;  // 12 and every other number: nothing
    }
}

int TPelcoMediaSource::send_ptz_cmd(int command, char* arg, char* answer) {
    log_Debug("pelco(%d): send_ptz_cmd() ptz_command_id=%d, ptz_arg=[%s]", nvr_channel_id, command, arg);
    const int n = argument_number(arg);
    switch (command) {
    case kPtzStart:
        log_Debug("pelco(%d): send_ptz_cmd() cmd=%d", nvr_channel_id, n);
        start_action(*this, n);
        break;
    case kPtzStop:
        if (arg[0] == '\0') break;
        if (n == kActionZoomIn || n == kActionZoomOut) StopZoomAction();
        else StopPanTilt();  // also the stop of a focus action or of home
        break;
    case kPtzFocusFar: FocusAction(1); break;
    case kPtzFocusNear: FocusAction(2); break;
    case kPtzGotoPreset:
        // Position n recalls PRESET<n+1> directly: the record's ids are n once
        // queried, and before a query they would send every position to PRESET1.
        if (!has_preset_record(nvr_channel_id)) {
            log_Debug("pelco(%d): send_ptz_cmd() preset recall: channel outside 0..%d", nvr_channel_id,
                      PELCO_MAX_CHANNELS - 1);
        } else if (n < 0 || n >= PELCO_MAX_PRESETS) {
            log_Debug("pelco(%d): send_ptz_cmd() preset %d outside 0..%d", nvr_channel_id, n, PELCO_MAX_PRESETS - 1);
        } else {
            GoToPreset(n);
        }
        break;
    case VS_PTZ_GET_PSET_TAB: {
        int r = get_pelco_preset_info(answer);
        log_Debug("pelco(%d): send_ptz_cmd() VS_PTZ_GET_PSET_TAB ret =%d", nvr_channel_id, r);
        break;
    }
    default: break;
    }
    return 0;
}

int TPelcoMediaSource::Control(void** tree) {
    const int command = get(tree, "command", 0);
    if (command == kCommandQuery) {
        if (get(tree, "type", 0) == 0) xmltree_set_int(tree, kQueryAnswer, "msb_control", "result", nullptr);
    } else if (command == kCommandStorage) {
        int resolution = get(tree, "resolution", 2);
        int fps = get(tree, "framerate", 3);
        int quality = get(tree, "quality", 2);
        int audio = get(tree, "audio", 0);
        if (fps == 0) fps = kDefaultFrameRate;
        int size = EstimatedVideoFrameSize(umsid, resolution, quality);
        xmltree_set_int(tree, storage_estimate(fps, size, audio), "msb_control", "result", nullptr);
    } else if (command == kCommandPtz) {
        char arg[kArgSize];
        char answer[kAnswerSize];
        std::memset(arg, 0, sizeof arg);
        std::memset(answer, 0, sizeof answer);
        const int ptz_command = get(tree, "ptz_command", 0);
        xmltree_get_str(tree, "", arg, static_cast<int>(sizeof arg), "msb_control", "ptz_arg", nullptr);
        arg[sizeof arg - 1] = '\0';
        int r = send_ptz_cmd(ptz_command, arg, answer);
        answer[sizeof answer - 1] = '\0';
        if (ptz_command == VS_PTZ_GET_PSET_TAB) xmltree_set_str(tree, answer, "msb_control", "ptz_result", nullptr);
        else xmltree_set_int(tree, r, "msb_control", "ptz_result", nullptr);
    }
    return 0;
}
