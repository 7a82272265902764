// Cost of the camera control exchanges against a simulated camera on
// 127.0.0.1: a settings push that finds nothing to change (two queries), a
// preset query of twenty presets, one pan/tilt request, and a preset recall
// and a focus pulse that the camera refuses (they skip the 300 ms pause that
// an accepted one takes, so each should cost a request, far under 300 ms).
#include <benchmark/benchmark.h>

#include "host/log.h"
#include "host/media_helpers.h"
#include "host_runtime/config/stand_in_log.h"
#include "pelco/control/preset_record.h"
#include "pelco/source/pelco_media_source.h"
#include "tests/support/camsim_process.h"

namespace {

void quiet(int, const char*, void*) {}

struct Bench {
    testsupport::CamsimProcess camsim;
    TPelcoMediaSource src;
    explicit Bench(std::vector<std::string> extra) : camsim(args(std::move(extra))) {
        log_set_level(LOG_LEVEL_CONSOLE);
        log_set_sink(quiet, nullptr);
        src.umsid = make_long_long(PELCO_VENDOR, 0);
        src.ip_address = "127.0.0.1";
        src.port = camsim.http_port();
        src.nvr_channel_id = 1;
        src.rec_file_fmt = 1;
        src.frame_rate = 17;
        src.video_size = 18;
        src.video_quality = 5;
    }
    static std::vector<std::string> args(std::vector<std::string> extra) {
        std::vector<std::string> a{"--clip", testsupport::test_data("clip_h264.264")};
        a.insert(a.end(), extra.begin(), extra.end());
        return a;
    }
};

void BM_SettingsPushNothingToChange(benchmark::State& state) {
    Bench b({"--soap-state", testsupport::test_data("soap/camera_h264_1080p30.state")});
    for (auto _ : state) benchmark::DoNotOptimize(b.src.set_video_config());
}
BENCHMARK(BM_SettingsPushNothingToChange)->Unit(benchmark::kMicrosecond);

void BM_SettingsPushFiveThousandSettings(benchmark::State& state) {
    Bench b(
        {"--soap-state", testsupport::test_data("soap/camera_h264_1080p30.state"), "--fault", "many-settings=5000"});
    for (auto _ : state) benchmark::DoNotOptimize(b.src.set_video_config());
}
BENCHMARK(BM_SettingsPushFiveThousandSettings)->Unit(benchmark::kMicrosecond);

void BM_PresetQueryTwentyOfTenThousand(benchmark::State& state) {
    Bench b({"--fault", "many-scripts=10000"});
    char answer[PELCO_PRESET_TABLE_SIZE];
    for (auto _ : state) benchmark::DoNotOptimize(b.src.get_pelco_preset_info(answer));
}
BENCHMARK(BM_PresetQueryTwentyOfTenThousand)->Unit(benchmark::kMicrosecond);

void BM_PanTiltRequest(benchmark::State& state) {
    Bench b({});
    for (auto _ : state) benchmark::DoNotOptimize(b.src.PanTiltAction(true, false, false, false));
}
BENCHMARK(BM_PanTiltRequest)->Unit(benchmark::kMicrosecond);

void BM_RefusedPresetRecall(benchmark::State& state) {
    Bench b({"--fault", "soap-fault"});
    for (auto _ : state) benchmark::DoNotOptimize(b.src.GoToPreset(0));
}
BENCHMARK(BM_RefusedPresetRecall)->Unit(benchmark::kMillisecond);

void BM_RefusedFocusPulse(benchmark::State& state) {
    Bench b({"--fault", "soap-fault"});
    for (auto _ : state) benchmark::DoNotOptimize(b.src.FocusAction(1));
}
BENCHMARK(BM_RefusedFocusPulse)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
