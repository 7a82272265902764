#include "pelco/framegroup/frame_rate_by_model.h"

namespace framegroup {

namespace {

// Frame-rate codes 3 to 18 of models 0, 1, 3, 5 and 6 in frames per second.
constexpr int kFirstCode = 3;
constexpr int kFpsOfCode[] = {2, 3, 4, 5, 6, 7, 8, 10, 12, 12, 15, 20, 24, 25, 30, 8};
constexpr int kLastCode = kFirstCode + static_cast<int>(sizeof kFpsOfCode / sizeof kFpsOfCode[0]) - 1;
// Models 2 and 4 report no rate for this code.
constexpr int kNoRateCode = 13;

enum class RateRule { video_fps, code_table, video_fps_unless_no_rate };
constexpr RateRule kRuleOfModel[] = {
    RateRule::code_table,                // 0
    RateRule::code_table,                // 1
    RateRule::video_fps_unless_no_rate,  // 2
    RateRule::code_table,                // 3
    RateRule::video_fps_unless_no_rate,  // 4
    RateRule::code_table,                // 5
    RateRule::code_table,                // 6
};

}  // namespace

int frame_rate_for(int model, int code, int video_fps) {
    const RateRule rule = (model >= 0 && model < static_cast<int>(sizeof kRuleOfModel / sizeof kRuleOfModel[0]))
                              ? kRuleOfModel[model]
                              : RateRule::video_fps;
    switch (rule) {
        case RateRule::code_table:
            return (code >= kFirstCode && code <= kLastCode) ? kFpsOfCode[code - kFirstCode] : code;
        case RateRule::video_fps_unless_no_rate: return code == kNoRateCode ? 0 : video_fps;
        case RateRule::video_fps: break;
    }
    return video_fps;
}

}  // namespace framegroup
