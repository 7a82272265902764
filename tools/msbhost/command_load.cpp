// load: K channels of one camera configuration recorded at once in this
// process, each on its own reader thread as the host runs them, with what
// that costs per channel. "losses" are packets lost before the driver (on the
// wire, or dropped by the receive helper); "maker_seq_gaps" counts what the
// frame-group maker sees missing, which includes what the driver drops on
// purpose. "driver_cpu_percent" is the time the reader threads spend inside
// the driver's read and feed entries (with the host calls the driver makes
// from there); "host_cpu_percent" is the rest of the process: the host
// stand-in's receive threads and this runner.
#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "host/media_helpers.h"
#include "tools/msbhost/camera_arguments.h"
#include "tools/msbhost/channel_recorder.h"
#include "tools/msbhost/process_usage.h"

namespace {

constexpr long kMaxSeconds = 3600;

struct LoadArguments {
    long model = 0, channels = 0, seconds = 0, first = 0;
};

struct LoadChannel {
    CameraConfig config;
    std::unique_ptr<ChannelRecorder> recorder;
    bool ok = false;
    std::string error;
};

// What the process used when every channel was open and when all had read.
struct LoadRun {
    ProcessUsage opened, done;
    double wall = 0;  // seconds the readers ran
};

struct LoadTotals {
    long long packets = 0, frames = 0, wire = 0, maker_gaps = 0, drops = 0, reconnects = 0, errors = 0;
    long long least_packets = -1;
    double driver_cpu = 0;
};

bool read_load_arguments(const Arguments& args, LoadArguments& a, std::string& error) {
    if (!args.has("config")) {
        error = "missing --config";
        return false;
    }
    if (!args.number("model", 0, PELCO_MODEL_COUNT - 1, a.model, error) ||
        !args.number("channels", 1, HOST_CHANNEL_COUNT, a.channels, error) ||
        !args.number("seconds", 1, kMaxSeconds, a.seconds, error) ||
        !args.number("channel", 0, HOST_CHANNEL_COUNT - 1, 0, a.first, error))
        return false;
    if (a.first + a.channels > HOST_CHANNEL_COUNT) {
        error = "channels " + std::to_string(a.first) + " to " + std::to_string(a.first + a.channels - 1) +
                " pass the last channel " + std::to_string(HOST_CHANNEL_COUNT - 1);
        return false;
    }
    return true;
}

// Opens every channel of the run; EXIT_OK, or the exit code with error set.
int open_channels(CommandContext& c, const LoadArguments& a, std::vector<LoadChannel>& all, std::string& error) {
    for (size_t k = 0; k < all.size(); ++k) {
        LoadChannel& ch = all[k];
        const int channel = static_cast<int>(a.first + static_cast<long>(k));
        if (!ch.config.load(c.args.text("config"), error)) return EXIT_USAGE;
        ch.config.set_channel(channel);
        RecordSettings settings;
        settings.umsid = make_long_long(PELCO_VENDOR, static_cast<int>(a.model));
        settings.channel = channel;
        settings.config = ch.config.tree();
        settings.seconds = static_cast<double>(a.seconds);
        settings.label = "channel " + std::to_string(channel);
        ch.recorder = std::make_unique<ChannelRecorder>(c.driver, settings);
        if (!ch.recorder->open(error)) {
            error = "channel " + std::to_string(channel) + ": " + error;
            return EXIT_FAILED;
        }
    }
    return EXIT_OK;
}

// Every channel on its own reader thread until each has read its time.
LoadRun read_all(std::vector<LoadChannel>& all) {
    LoadRun run;
    run.opened = process_usage();
    const auto started = std::chrono::steady_clock::now();
    std::atomic<bool> stop{false};
    std::vector<std::thread> readers;
    for (LoadChannel& ch : all) readers.emplace_back([&ch, &stop] { ch.ok = ch.recorder->run(stop, ch.error); });
    for (std::thread& t : readers) t.join();
    run.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    run.done = process_usage();
    return run;
}

LoadTotals sum_channels(const std::vector<LoadChannel>& all) {
    LoadTotals t;
    for (const LoadChannel& ch : all) {
        const RecordStats& s = ch.recorder->stats();
        t.packets += s.packets;
        t.frames += s.frames;
        t.wire += s.wire_losses;
        t.maker_gaps += s.maker_seq_gaps;
        t.drops += s.receive_drops;
        t.reconnects += s.reconnects;
        t.errors += s.read_errors;
        t.driver_cpu += s.driver_cpu_seconds;
        if (t.least_packets < 0 || s.packets < t.least_packets) t.least_packets = s.packets;
    }
    return t;
}

// The run's JSON line, and its summary on stderr.
JsonLine report(long channels, const ProcessUsage& idle, const LoadRun& run, const LoadTotals& t) {
    const double k = static_cast<double>(channels);
    const double wall = run.wall;
    const double percent_of_wall = wall > 0 ? 100.0 / wall : 0;
    const double cpu_percent = (run.done.cpu_seconds - run.opened.cpu_seconds) * percent_of_wall;
    const double driver_percent = t.driver_cpu * percent_of_wall;
    JsonLine out;
    out.add("channels", static_cast<long long>(channels))
        .add("seconds", wall)
        .add("cpu_percent", cpu_percent)
        .add("cpu_percent_per_channel", cpu_percent / k)
        .add("driver_cpu_percent", driver_percent)
        .add("driver_cpu_percent_per_channel", driver_percent / k)
        .add("host_cpu_percent", cpu_percent - driver_percent)
        .add("rss_kib", run.done.rss_kib)
        .add("rss_kib_per_channel", (run.done.rss_kib - idle.rss_kib) / k)
        .add("packets", t.packets)
        .add("packets_per_s", wall > 0 ? static_cast<double>(t.packets) / wall : 0.0)
        .add("packets_per_s_per_channel", wall > 0 ? static_cast<double>(t.packets) / wall / k : 0.0)
        .add("least_packets_of_a_channel", t.least_packets)
        .add("frames", t.frames)
        .add("losses", t.wire + t.drops)
        .add("wire_losses", t.wire)
        .add("receive_drops", t.drops)
        .add("maker_seq_gaps", t.maker_gaps)
        .add("reconnects", t.reconnects)
        .add("read_errors", t.errors);
    std::fprintf(stderr, "msbhost: %ld channels: %.2f%% CPU per channel, %.0f KiB RSS per channel, %.0f packets/s\n",
                 channels, cpu_percent / k, (run.done.rss_kib - idle.rss_kib) / k,
                 wall > 0 ? static_cast<double>(t.packets) / wall : 0.0);
    return out;
}

}  // namespace

int command_load(CommandContext& c) {
    std::string error;
    LoadArguments a;
    if (!read_load_arguments(c.args, a, error)) return fail(error, EXIT_USAGE);

    const ProcessUsage idle = process_usage();
    std::vector<LoadChannel> all(static_cast<size_t>(a.channels));
    const int opened = open_channels(c, a, all, error);
    if (opened != EXIT_OK) return fail(error, opened);
    std::fprintf(stderr, "msbhost: %ld channels open, reading for %ld s\n", a.channels, a.seconds);

    const LoadRun run = read_all(all);
    const LoadTotals totals = sum_channels(all);
    const JsonLine out = report(a.channels, idle, run, totals);
    for (const LoadChannel& ch : all)
        if (!ch.ok) return fail(ch.error, EXIT_FAILED);
    return finish(out, totals.least_packets > 0 ? EXIT_OK : EXIT_FAILED);
}
