// Every --fault switch the simulated camera knows, with the face it acts on
// and what it does: the one list that `camsim --help` prints, so a switch
// added to the camera is added here.
#pragma once

#include <cstdio>

namespace camsim {

struct FaultSwitch {
    const char* name;  // as written after --fault, with its value form
    const char* face;  // "soap", "rtsp", "rtp" or "both"
    const char* meaning;
};

extern const FaultSwitch kFaultSwitches[];
extern const int kFaultSwitchCount;

// The command line, the switches and where to read what the camera heard.
void print_usage(std::FILE* out);

}  // namespace camsim
