// Null pointers where an entry or an export would write: each answers -1 and
// writes nothing; the codes of the driver and the host stay for valid ones.
#include <gtest/gtest.h>

#include "drv_main/registration.h"
#include "host/drvcom.h"
#include "host/media_helpers.h"
#include "pelco/pelco.h"
#include "tests/support/temp_dir.h"

int msbdrv_start_auto_find_media_source(int* handle, void** found);
int msbdrv_get_found_media_source(TMediaSourceDevInfo** found);
int msbdrv_get_codec(unsigned long long umsid, int stream, int* codec);
int msbdrv_get_one_snapshot(unsigned long long umsid, void** config, unsigned char* buf, int size, bool& done);
int msbdrv_create_media_source_base(TMsbInfo* info);
int msbdrv_destroy_media_source_base(int id);
int msbdrv_get_stream_capabilities(int id, unsigned int* caps);
int msbdrv_get_multi_stream_info(int id, int* info);
int msbdrv_read_stream_data(int id, int stream, unsigned char* buf, int len);
int msbdrv_read_channel_stream(int id, int stream, unsigned char* buf, int len);
int msbdrv_request_event_action(TMediaSourceInfo* info, int a, int b, int c, int action, void** config);
int msbdrv_feed_data_to_frame_group_maker(int id, int stream, long long* packet, long long* frame, int flags);
int msbdrv_get_status_info(int id, int stream, int* a, int* b, int* c);

namespace {

struct NullCase {
    const char* call;
    long long answer;
    long long expected;
};

class NullArguments : public ::testing::Test {
protected:
    void SetUp() override {
        source_ = drv_info.create_media_source(nullptr, nullptr);
        maker_ = drv_info.create_media_frame_maker(3);
        ASSERT_TRUE(source_ && maker_);
    }
    void TearDown() override {
        drv_info.delete_media_frame_maker(maker_);
        drv_info.delete_media_source(source_);
    }
    testsupport::MsbRoot root_;
    void* source_ = nullptr;
    void* maker_ = nullptr;
};

TEST_F(NullArguments, EntriesRefuseWhatTheyWouldWriteThrough) {
    const TDvrComInfo& t = drv_info;
    int i = 5;
    unsigned char buffer[8] = {0};
    const NullCase cases[] = {
        {"get_media_source_base_capabilities", t.get_media_source_base_capabilities(nullptr) == nullptr, 1},
        {"get_multi_stream_info", t.get_multi_stream_info(source_, nullptr), -1},
        {"is_stream_data_available", t.is_stream_data_available(source_, 0, 1, nullptr), -1},
        {"read_stream_data", t.read_stream_data(source_, 0, 1, nullptr, 64), -1},
        {"ptz_next first", t.ptz_next(source_, nullptr, &i), -1},
        {"ptz_next second", t.ptz_next(source_, &i, nullptr), -1},
        {"ptz_get_result result", t.ptz_get_result(source_, nullptr, &i), -1},
        {"ptz_get_result length", t.ptz_get_result(source_, buffer, nullptr), -1},
        {"flush_maker", t.flush_maker(maker_, 1, nullptr), -1},
        // the codes for valid pointers
        {"get_multi_stream_info valid", t.get_multi_stream_info(source_, &i), 0},
        {"read_stream_data valid, stream 3", t.read_stream_data(source_, 0, 3, buffer, sizeof buffer), -16384},
        {"ptz_next valid", t.ptz_next(source_, &i, &i), -16384},
    };
    for (const NullCase& c : cases) EXPECT_EQ(c.answer, c.expected) << c.call;
    t.get_fps_and_br(maker_, 1, nullptr, &i);
    t.get_fps_and_br_and_gop(maker_, 1, &i, nullptr, &i);
    EXPECT_EQ(i, 1) << "only get_multi_stream_info wrote, its one stream";
}

TEST_F(NullArguments, ExportsRefuseWhatTheyWouldWriteThrough) {
    int handle = 5;
    void* found = &handle;
    bool done = true;
    const NullCase cases[] = {
        {"start_auto_find both", msbdrv_start_auto_find_media_source(nullptr, nullptr), -1},
        {"start_auto_find handle", msbdrv_start_auto_find_media_source(nullptr, &found), -1},
        {"start_auto_find list", msbdrv_start_auto_find_media_source(&handle, nullptr), -1},
        {"get_found_media_source (writes nothing)", msbdrv_get_found_media_source(nullptr), -16384},
        {"get_codec (tests its pointer)", msbdrv_get_codec(1, 1, nullptr), 0},
        {"get_one_snapshot", msbdrv_get_one_snapshot(1, nullptr, nullptr, 64, done), -1},
    };
    for (const NullCase& c : cases) EXPECT_EQ(c.answer, c.expected) << c.call;
    EXPECT_EQ(handle, 5);
    EXPECT_EQ(found, &handle);
}

// The forwarding exports hand the pointers to the host, which refuses them the same way.
TEST_F(NullArguments, TheHostRefusesWhatTheExportsHandOn) {
    ASSERT_EQ(msbdrv_init(), 0);
    TMsbInfo info;
    info.source.umsid = make_long_long(PELCO_VENDOR, 2);
    int id = msbdrv_create_media_source_base(&info);
    ASSERT_GE(id, 0);
    const NullCase cases[] = {
        {"create_media_source_base", msbdrv_create_media_source_base(nullptr), -1},
        {"get_stream_capabilities", msbdrv_get_stream_capabilities(id, nullptr), -1},
        {"get_multi_stream_info", msbdrv_get_multi_stream_info(id, nullptr), -1},
        {"read_stream_data", msbdrv_read_stream_data(id, 1, nullptr, 64), -1},
        {"read_channel_stream", msbdrv_read_channel_stream(id, 1, nullptr, 64), -1},
        {"request_event_action", msbdrv_request_event_action(nullptr, 1, 2, 3, 1, nullptr), -1},
        {"feed_data_to_frame_group_maker (no frame)", msbdrv_feed_data_to_frame_group_maker(id, 1, nullptr, nullptr, 0),
         -49152},
        {"get_status_info (not offered)", msbdrv_get_status_info(id, 1, nullptr, nullptr, nullptr), -16384},
    };
    for (const NullCase& c : cases) EXPECT_EQ(c.answer, c.expected) << c.call;
    EXPECT_EQ(msbdrv_destroy_media_source_base(id), 0);
    EXPECT_EQ(msbdrv_release(), 0);
}

}  // namespace
