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

struct LoadChannel {
    CameraConfig config;
    std::unique_ptr<ChannelRecorder> recorder;
    bool ok = false;
    std::string error;
};

}  // namespace

int command_load(CommandContext& c) {
    std::string error;
    long model = 0, channels = 0, seconds = 0, first = 0;
    if (!c.args.has("config")) return fail("missing --config", EXIT_USAGE);
    if (!c.args.number("model", 0, PELCO_MODEL_COUNT - 1, model, error) ||
        !c.args.number("channels", 1, HOST_CHANNEL_COUNT, channels, error) ||
        !c.args.number("seconds", 1, kMaxSeconds, seconds, error) ||
        !c.args.number("channel", 0, HOST_CHANNEL_COUNT - 1, 0, first, error))
        return fail(error, EXIT_USAGE);
    if (first + channels > HOST_CHANNEL_COUNT)
        return fail("channels " + std::to_string(first) + " to " + std::to_string(first + channels - 1) +
                        " pass the last channel " + std::to_string(HOST_CHANNEL_COUNT - 1),
                    EXIT_USAGE);

    const ProcessUsage idle = process_usage();
    std::vector<LoadChannel> all(static_cast<size_t>(channels));
    for (size_t k = 0; k < all.size(); ++k) {
        LoadChannel& ch = all[k];
        const int channel = static_cast<int>(first + static_cast<long>(k));
        if (!ch.config.load(c.args.text("config"), error)) return fail(error, EXIT_USAGE);
        ch.config.set_channel(channel);
        RecordSettings settings;
        settings.umsid = make_long_long(PELCO_VENDOR, static_cast<int>(model));
        settings.channel = channel;
        settings.config = ch.config.tree();
        settings.seconds = static_cast<double>(seconds);
        settings.label = "channel " + std::to_string(channel);
        ch.recorder = std::make_unique<ChannelRecorder>(c.driver, settings);
        if (!ch.recorder->open(error)) return fail("channel " + std::to_string(channel) + ": " + error, EXIT_FAILED);
    }
    std::fprintf(stderr, "msbhost: %ld channels open, reading for %ld s\n", channels, seconds);

    const ProcessUsage opened = process_usage();
    const auto started = std::chrono::steady_clock::now();
    std::atomic<bool> stop{false};
    std::vector<std::thread> readers;
    for (LoadChannel& ch : all) readers.emplace_back([&ch, &stop] { ch.ok = ch.recorder->run(stop, ch.error); });
    for (std::thread& t : readers) t.join();
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    const ProcessUsage done = process_usage();

    long long packets = 0, frames = 0, wire = 0, maker_gaps = 0, drops = 0, reconnects = 0, errors = 0;
    long long least_packets = -1;
    double driver_cpu = 0;
    for (const LoadChannel& ch : all) {
        const RecordStats& s = ch.recorder->stats();
        packets += s.packets;
        frames += s.frames;
        wire += s.wire_losses;
        maker_gaps += s.maker_seq_gaps;
        drops += s.receive_drops;
        reconnects += s.reconnects;
        errors += s.read_errors;
        driver_cpu += s.driver_cpu_seconds;
        if (least_packets < 0 || s.packets < least_packets) least_packets = s.packets;
    }
    const double k = static_cast<double>(channels);
    const double percent_of_wall = wall > 0 ? 100.0 / wall : 0;
    const double cpu_percent = (done.cpu_seconds - opened.cpu_seconds) * percent_of_wall;
    const double driver_percent = driver_cpu * percent_of_wall;
    JsonLine out;
    out.add("channels", static_cast<long long>(channels))
        .add("seconds", wall)
        .add("cpu_percent", cpu_percent)
        .add("cpu_percent_per_channel", cpu_percent / k)
        .add("driver_cpu_percent", driver_percent)
        .add("driver_cpu_percent_per_channel", driver_percent / k)
        .add("host_cpu_percent", cpu_percent - driver_percent)
        .add("rss_kib", done.rss_kib)
        .add("rss_kib_per_channel", (done.rss_kib - idle.rss_kib) / k)
        .add("packets", packets)
        .add("packets_per_s", wall > 0 ? static_cast<double>(packets) / wall : 0.0)
        .add("packets_per_s_per_channel", wall > 0 ? static_cast<double>(packets) / wall / k : 0.0)
        .add("least_packets_of_a_channel", least_packets)
        .add("frames", frames)
        .add("losses", wire + drops)
        .add("wire_losses", wire)
        .add("receive_drops", drops)
        .add("maker_seq_gaps", maker_gaps)
        .add("reconnects", reconnects)
        .add("read_errors", errors);
    std::fprintf(stderr, "msbhost: %ld channels: %.2f%% CPU per channel, %.0f KiB RSS per channel, %.0f packets/s\n",
                 channels, cpu_percent / k, (done.rss_kib - idle.rss_kib) / k,
                 wall > 0 ? static_cast<double>(packets) / wall : 0.0);
    for (const LoadChannel& ch : all)
        if (!ch.ok) return fail(ch.error, EXIT_FAILED);
    return finish(out, least_packets > 0 ? EXIT_OK : EXIT_FAILED);
}
