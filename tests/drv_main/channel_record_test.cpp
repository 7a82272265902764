// The record line every channel open and close leaves in the host's record log.
#include <gtest/gtest.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "drv_main/channel_record.h"
#include "drv_main/source_entries.h"
#include "host/evth.h"
#include "host_runtime/registry/stand_in_media_source.h"
#include "pelco/pelco.h"
#include "tests/support/log_capture.h"
#include "tests/support/temp_dir.h"
#include "tests/support/text_file.h"

namespace {

// The wall clock this process reads while a case holds one fixed.
const timespec* g_fixed_clock = nullptr;

}  // namespace

// Stands in front of the C library's clock: a fixed reading while a case sets
// one, the kernel's otherwise.
extern "C" int clock_gettime(clockid_t clock, timespec* now) {
    if (g_fixed_clock && clock == CLOCK_REALTIME) {
        *now = *g_fixed_clock;
        return 0;
    }
    return static_cast<int>(syscall(SYS_clock_gettime, clock, now));
}

namespace {

// "[YYYY-MM-DD hh:mm:ss.uuuuuu" and a line feed: '#' stands for a digit.
bool is_time_stamp(const std::string& text) {
    static const std::string kShape = "[####-##-## ##:##:##.######\n";
    if (text.size() != kShape.size()) return false;
    for (size_t i = 0; i < text.size(); ++i) {
        bool ok = kShape[i] == '#' ? (text[i] >= '0' && text[i] <= '9') : text[i] == kShape[i];
        if (!ok) return false;
    }
    return true;
}

class ChannelRecord : public ::testing::Test {
protected:
    std::string log_of(int channel) {
        return testsupport::read_text_file(root_.path() + "/log/record_ch" + std::to_string(channel) + ".log");
    }
    testsupport::MsbRoot root_;
};

struct RecordCase {
    unsigned long long stream;
    int flag;
    const char* prefix;  // label and stream kind
};

const RecordCase kRecordCases[] = {
    {1, 1, "->  OpenCH : MainStream   "},
    {1, 129, "->  OpenCH : MultiStream_1"},
    {3, 129, "->  OpenCH : MultiStream_3"},
    {3, 1, "->  OpenCH : SubStream_2  "},
    {0, 1, "->  OpenCH : Audio        "},
    {0, 129, "->  OpenCH : Audio        "},
    {6, 1, "->  OpenCH : Unknown      "},
    {99, 129, "->  OpenCH : Unknown      "},
    {~0ULL, 1, "->  OpenCH : SubStream_-2  "},
    {~0ULL, 129, "->  OpenCH : MultiStream_-1"},
    {0x80000000ULL, 1, "->  OpenCH : SubStream_-2147483649  "},  // the lowest int: s - 1 is below it
    {0x700000001ULL, 1, "->  OpenCH : MainStream   "},           // only the low half chooses the kind
    {1, 0, "-> CloseCH : MainStream   "},
    {2, 128, "-> CloseCH : MultiStream_2"},
};

TEST_F(ChannelRecord, LineLayoutByStreamAndMode) {
    int channel = 100;
    for (const RecordCase& c : kRecordCases) {
        ++channel;
        ASSERT_EQ(record_open_closechannel_time(channel, c.stream, c.flag), 0);
        std::string line = log_of(channel);
        std::string prefix = c.prefix;
        ASSERT_EQ(line.compare(0, prefix.size(), prefix), 0) << line;
        EXPECT_EQ(line.substr(prefix.size(), 25), std::string(25, ' ')) << line;
        EXPECT_TRUE(is_time_stamp(line.substr(prefix.size() + 25))) << line;
        EXPECT_EQ(line.size(), prefix.size() + 25 + 28) << line;
    }
}

TEST_F(ChannelRecord, FlagsOtherThanOpenAndCloseHandAnEmptyLine) {
    ASSERT_EQ(record_open_closechannel_time(40, 1, 2), 0);
    ASSERT_EQ(record_open_closechannel_time(40, 1, 130), 0);
    EXPECT_EQ(log_of(40), "");
}

TEST_F(ChannelRecord, NoRecordWhileTheHostStopsRecording) {
    evth_set_stop_record(41, true);
    EXPECT_EQ(record_open_closechannel_time(41, 1, 1), 0);
    evth_set_stop_record(41, false);
    EXPECT_EQ(log_of(41), "");
}

TEST_F(ChannelRecord, OpenIsRecordedEvenWhenItFails) {
    TPelcoMediaSource source;
    source.nvr_channel_id = 42;
    EXPECT_EQ(open_channel(static_cast<TPelcoMediaSource*>(&source), 0, 2), ERR_NO_STREAM);
    EXPECT_EQ(close_channel(static_cast<TPelcoMediaSource*>(&source), 0, 2), 0);
    std::string log = log_of(42);
    EXPECT_NE(log.find("->  OpenCH : SubStream_1  "), std::string::npos);
    EXPECT_NE(log.find("-> CloseCH : SubStream_1  "), std::string::npos);
}

TEST_F(ChannelRecord, ARefusedRecordIsLoggedAndTheOpenGoesAhead) {
    testsupport::TempDir blocked;
    blocked.write("log", "not a directory");  // the record log cannot be created
    ::setenv("MSB_ROOT", blocked.path().c_str(), 1);
    testsupport::LogCapture log;
    EXPECT_LT(record_open_closechannel_time(43, 1, 1), 0);
    TPelcoMediaSource source;
    source.nvr_channel_id = 43;
    EXPECT_EQ(open_channel(static_cast<TPelcoMediaSource*>(&source), 0, 0), ERR_NO_STREAM);
    std::vector<std::string> lines;
    for (const auto& l : log.lines())
        if (l.rfind("msbinf", 0) != 0) lines.push_back(l);  // the blocked tree has no description either
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "Write log file fail!!");
    EXPECT_EQ(lines[1], "Write log file fail!!");
    EXPECT_EQ(lines[2], "drv_main::channel:43 open file error");
}

// A reading just before a second turns: the second and the microseconds come
// from the same reading, not the second from a clock read earlier.
TEST_F(ChannelRecord, TimeStampIsOneClockReading) {
    const char* tz = std::getenv("TZ");
    std::string saved_tz = tz ? tz : "";
    ::setenv("TZ", "UTC", 1);
    ::tzset();
    const timespec turning{1767225599, 999999999};  // 2025-12-31 23:59:59.999999999 UTC
    g_fixed_clock = &turning;
    int r = record_open_closechannel_time(44, 1, 1);
    g_fixed_clock = nullptr;
    if (tz) ::setenv("TZ", saved_tz.c_str(), 1);
    else ::unsetenv("TZ");
    ::tzset();
    ASSERT_EQ(r, 0);
    EXPECT_EQ(log_of(44),
              std::string("->  OpenCH : MainStream   ") + std::string(25, ' ') + "[2025-12-31 23:59:59.999999\n");
}

// The host's user streaming support decides, with the source's streaming
// mode, both the callbacks' mode queries and the record's stream kind.
TEST_F(ChannelRecord, UserStreamingModeNeedsTheHostsSupport) {
    struct Case {
        bool supported;
        int streaming_mode;
        bool user, automatic;
        const char* kind;  // of an open of stream 3
    };
    const Case cases[] = {
        {false, 1, false, false, "SubStream_2  "}, {false, 0, false, false, "SubStream_2  "},
        {true, 1, true, false, "MultiStream_3"},   {true, 0, false, true, "SubStream_2  "},
        {true, 2, false, false, "SubStream_2  "},
    };
    int channel = 60;
    for (const Case& c : cases) {
        host_set_user_streaming_mode_supported(c.supported);
        TPelcoMediaSource source;
        source.nvr_channel_id = ++channel;
        source.streaming_mode = c.streaming_mode;
        EXPECT_EQ(source.IsUserStreamingMode(), c.user) << channel;
        EXPECT_EQ(source.IsAutoStreamingMode(), c.automatic) << channel;
        EXPECT_EQ(open_channel(static_cast<TPelcoMediaSource*>(&source), 0, 3), ERR_NO_STREAM);
        EXPECT_EQ(log_of(channel).substr(0, 26), std::string("->  OpenCH : ") + c.kind) << channel;
    }
    host_set_user_streaming_mode_supported(false);
}

}  // namespace
