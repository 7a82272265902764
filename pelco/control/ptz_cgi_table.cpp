#include "pelco/control/ptz_cgi_table.h"

// Pairs 0 to 11 name the movements of the PTZ action numbers 0 to 11.
const char* const __cmd_tab[1 + 2 * PELCO_CGI_PAIRS] = {
    "",
    "GET /SetPTZ.cgi?CH=%d&Dir=Up", "GET /SetPTZ.cgi?CH=%d&Dir=Stop",
    "GET /SetPTZ.cgi?CH=%d&Dir=Down", "GET /SetPTZ.cgi?CH=%d&Dir=Stop",
    "GET /SetPTZ.cgi?CH=%d&Dir=Left", "GET /SetPTZ.cgi?CH=%d&Dir=Stop",
    "GET /SetPTZ.cgi?CH=%d&Dir=Right", "GET /SetPTZ.cgi?CH=%d&Dir=Stop",
    "GET /SetPTZ.cgi?CH=%d&Dir=UpLeft", "GET /SetPTZ.cgi?CH=%d&Dir=Stop",
    "GET /SetPTZ.cgi?CH=%d&Dir=UpRight", "GET /SetPTZ.cgi?CH=%d&Dir=Stop",
    "GET /SetPTZ.cgi?CH=%d&Dir=DownLeft", "GET /SetPTZ.cgi?CH=%d&Dir=Stop",
    "GET /SetPTZ.cgi?CH=%d&Dir=DownRight", "GET /SetPTZ.cgi?CH=%d&Dir=Stop",
    "GET /SetPTZ.cgi?CH=%d&Dir=ZoomIn", "GET /SetPTZ.cgi?CH=%d&Dir=Stop",
    "GET /SetPTZ.cgi?CH=%d&Dir=ZoomOut", "GET /SetPTZ.cgi?CH=%d&Dir=Stop",
    "GET /SetPTZ.cgi?CH=%d&Dir=FocusFar", "GET /SetPTZ.cgi?CH=%d&Dir=Stop",
    "GET /SetPTZ.cgi?CH=%d&Dir=FocusNear", "GET /SetPTZ.cgi?CH=%d&Dir=Stop",
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,  // 12..22
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    "%s", nullptr,     // 23
    "%s", nullptr,     // 24
    nullptr, nullptr,  // 25
};

ptz_table_st __ptz_table = {1, __cmd_tab};
