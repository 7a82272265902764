// The host's control command entry ("msb_control" tree): the query, the
// storage estimate and the PTZ commands (numbers in host/control_commands.h).
#include <cstdlib>
#include <cstring>

#include "host/control_commands.h"
#include "host/log.h"
#include "host/xmltree.h"
#include "pelco/control/preset_record.h"
#include "pelco/control/storage_estimate.h"
#include "pelco/source/pelco_media_source.h"

namespace {

constexpr int kQueryAnswer = 64;
constexpr int kDefaultFrameRate = 15;
constexpr size_t kArgSize = 256;
constexpr size_t kAnswerSize = PELCO_PRESET_TABLE_SIZE;

int get(void** tree, const char* key, int def) { return xmltree_get_int(tree, def, "msb_control", key, nullptr); }

// Pan and tilt directions (up, down, left, right) of the start actions 0 to 7.
struct Direction {
    bool up, down, left, right;
};
constexpr Direction kDirections[PTZ_PAN_TILT_ACTIONS] = {
    {true, false, false, false}, {false, true, false, false}, {false, false, true, false}, {false, false, false, true},
    {true, false, true, false},  {true, false, false, true},  {false, true, true, false},  {false, true, false, true},
};

// strtol as the host's argument parser: no number reads as 0, and the value
// is taken as a 32-bit int.
int argument_number(const char* arg) { return static_cast<int>(std::strtol(arg, nullptr, 10)); }

void start_action(TPelcoMediaSource& src, int n) {
    if (n >= 0 && n < PTZ_PAN_TILT_ACTIONS) {
        const Direction& d = kDirections[n];
        src.PanTiltAction(d.up, d.down, d.left, d.right);
        return;
    }
    switch (n) {
        case PTZ_ACTION_ZOOM_IN: src.ZoomAction(2); break;
        case PTZ_ACTION_ZOOM_OUT: src.ZoomAction(1); break;
        case PTZ_ACTION_FOCUS_FAR: src.FocusAction(1); break;
        case PTZ_ACTION_FOCUS_NEAR: src.FocusAction(2); break;
        case PTZ_ACTION_HOME: log_Debug("VS_PTZ_HOME"); break;
        default: break;  // 12 and every other number: nothing
    }
}

}  // namespace

int TPelcoMediaSource::send_ptz_cmd(int command, char* arg, char* answer) {
    log_Debug("pelco(%d): send_ptz_cmd() ptz_command_id=%d, ptz_arg=[%s]", nvr_channel_id, command, arg);
    const int n = argument_number(arg);
    switch (command) {
        case VS_PTZ_START:
            log_Debug("pelco(%d): send_ptz_cmd() cmd=%d", nvr_channel_id, n);
            start_action(*this, n);
            break;
        case VS_PTZ_STOP:
            if (arg[0] == '\0') break;
            if (n == PTZ_ACTION_ZOOM_IN || n == PTZ_ACTION_ZOOM_OUT) StopZoomAction();
            else StopPanTilt();  // also the stop of a focus action or of home
            break;
        case VS_PTZ_FOCUS_FAR: FocusAction(1); break;
        case VS_PTZ_FOCUS_NEAR: FocusAction(2); break;
        case VS_PTZ_GOTO_PSET:
            // Position n recalls PRESET<n+1> directly: the record's ids are n once
            // queried, and before a query they would send every position to PRESET1.
            if (!has_preset_record(nvr_channel_id)) {
                log_Debug("pelco(%d): send_ptz_cmd() preset recall: channel outside 0..%d", nvr_channel_id,
                          PELCO_MAX_CHANNELS - 1);
            } else if (n < 0 || n >= PELCO_MAX_PRESETS) {
                log_Debug("pelco(%d): send_ptz_cmd() preset %d outside 0..%d", nvr_channel_id, n,
                          PELCO_MAX_PRESETS - 1);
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
    if (command == MSB_CONTROL_QUERY) {
        if (get(tree, "type", 0) == 0) xmltree_set_int(tree, kQueryAnswer, "msb_control", "result", nullptr);
    } else if (command == MSB_CONTROL_STORAGE) {
        int resolution = get(tree, "resolution", 2);
        int fps = get(tree, "framerate", 3);
        int quality = get(tree, "quality", 2);
        int audio = get(tree, "audio", 0);
        if (fps == 0) fps = kDefaultFrameRate;
        int size = EstimatedVideoFrameSize(umsid, resolution, quality);
        xmltree_set_int(tree, storage_estimate(fps, size, audio), "msb_control", "result", nullptr);
    } else if (command == MSB_CONTROL_PTZ) {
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
