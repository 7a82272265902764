// The numbers of the host's control entry: the "command" of an msb_control
// tree, the "ptz_command" that a PTZ command carries, and the action numbers
// that a PTZ start or stop takes as its "ptz_arg".
#pragma once

constexpr int MSB_CONTROL_QUERY = 2;
constexpr int MSB_CONTROL_STORAGE = 3;
constexpr int MSB_CONTROL_PTZ = 11;

constexpr int VS_PTZ_FOCUS_FAR = 10;
constexpr int VS_PTZ_FOCUS_NEAR = 11;
constexpr int VS_PTZ_GOTO_PSET = 12;
constexpr int VS_PTZ_GET_PSET_TAB = 15;
constexpr int VS_PTZ_START = 23;
constexpr int VS_PTZ_STOP = 24;

// Actions 0 to 7 pan and tilt, in this order.
constexpr int PTZ_ACTION_UP = 0;
constexpr int PTZ_ACTION_DOWN = 1;
constexpr int PTZ_ACTION_LEFT = 2;
constexpr int PTZ_ACTION_RIGHT = 3;
constexpr int PTZ_ACTION_UP_LEFT = 4;
constexpr int PTZ_ACTION_UP_RIGHT = 5;
constexpr int PTZ_ACTION_DOWN_LEFT = 6;
constexpr int PTZ_ACTION_DOWN_RIGHT = 7;
constexpr int PTZ_PAN_TILT_ACTIONS = 8;
constexpr int PTZ_ACTION_ZOOM_IN = 8;
constexpr int PTZ_ACTION_ZOOM_OUT = 9;
constexpr int PTZ_ACTION_FOCUS_FAR = 10;
constexpr int PTZ_ACTION_FOCUS_NEAR = 11;
constexpr int PTZ_ACTION_HOME = 13;
