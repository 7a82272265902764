// The numbers of the host's control entry.
#pragma once

// The "command" of an msb_control tree.
enum HostControlCommand { MSB_CONTROL_QUERY = 2, MSB_CONTROL_STORAGE = 3, MSB_CONTROL_PTZ = 11 };

// The "ptz_command" of an MSB_CONTROL_PTZ command.
enum HostPtzCommand {
    VS_PTZ_FOCUS_FAR = 10,
    VS_PTZ_FOCUS_NEAR = 11,
    VS_PTZ_GOTO_PSET = 12,
    VS_PTZ_GET_PSET_TAB = 15,
    VS_PTZ_START = 23,
    VS_PTZ_STOP = 24,
};

// The "ptz_arg" of VS_PTZ_START and VS_PTZ_STOP: the first eight pan and tilt.
enum HostPtzAction {
    PTZ_ACTION_UP = 0,
    PTZ_ACTION_DOWN = 1,
    PTZ_ACTION_LEFT = 2,
    PTZ_ACTION_RIGHT = 3,
    PTZ_ACTION_UP_LEFT = 4,
    PTZ_ACTION_UP_RIGHT = 5,
    PTZ_ACTION_DOWN_LEFT = 6,
    PTZ_ACTION_DOWN_RIGHT = 7,
    PTZ_ACTION_ZOOM_IN = 8,
    PTZ_ACTION_ZOOM_OUT = 9,
    PTZ_ACTION_FOCUS_FAR = 10,
    PTZ_ACTION_FOCUS_NEAR = 11,
    PTZ_ACTION_HOME = 13,
};
constexpr int PTZ_PAN_TILT_ACTIONS = 8;
