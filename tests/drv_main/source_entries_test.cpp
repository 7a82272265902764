// What the callback-table entries hand the camera object: widened stream
// numbers and the event-start order, seen by a source that records its calls.
#include <gtest/gtest.h>

#include "drv_main/source_entries.h"
#include "pelco/pelco.h"
#include "tests/support/log_capture.h"
#include "tests/support/temp_dir.h"

namespace {

class RecordingSource : public TPelcoMediaSource {
public:
    unsigned long long stream = 0;
    int event_type = 0;
    int OpenChannel(int, unsigned long long s) override { return record(s); }
    int CloseChannel(int, unsigned long long s) override { return record(s); }
    int CancelOpenChannel(int, unsigned long long s) override { return record(s); }
    int MediaStreamControl(int, unsigned long long s, media_channel_stream_ctrl_st*) override { return record(s); }
    int ReconfigChannel(int, unsigned long long s) override { return record(s); }
    int GetEventType() override { return event_type; }

private:
    int record(unsigned long long s) {
        stream = s;
        return 0;
    }
};

TEST(SourceEntries, StreamNumbersKeepTheirSignWhenWidened) {
    testsupport::MsbRoot root;
    struct Case {
        const char* entry;
        int (*call)(void*, int);
    };
    const Case cases[] = {
        {"open_channel", [](void* o, int s) { return open_channel(o, 0, s); }},
        {"close_channel", [](void* o, int s) { return close_channel(o, 0, s); }},
        {"cancel_open_channel", [](void* o, int s) { return cancel_open_channel(o, 0, s); }},
        {"media_stream_control", [](void* o, int s) { return media_stream_control(o, 0, s, nullptr); }},
        {"reconfig_channel", [](void* o, int s) { return reconfig_channel(o, 0, s); }},
    };
    for (const Case& c : cases) {
        RecordingSource source;
        void* object = static_cast<TPelcoMediaSource*>(&source);
        EXPECT_EQ(c.call(object, -1), 0);
        EXPECT_EQ(source.stream, ~0ULL) << c.entry;
        c.call(object, 3);
        EXPECT_EQ(source.stream, 3u) << c.entry;
    }
}

TEST(SourceEntries, StartEventLogsANegativeEventTypeAndStillStarts) {
    testsupport::MsbRoot root;
    testsupport::LogCapture log;
    RecordingSource source;
    source.nvr_channel_id = 6;
    source.event_type = -2;
    source.ip_address = "cam";
    EXPECT_EQ(start_event(static_cast<TPelcoMediaSource*>(&source)), 0);
    auto lines = log.lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "drv_main::channel:6 GetEventType fial");
    EXPECT_EQ(lines[1], "drv_main::start_event push_mode=[0] 111");
}

}  // namespace
