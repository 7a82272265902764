// A missing or malformed driver description: construction goes on without
// the model defaults, the lookups answer nothing, and the parse is retried.
#include <gtest/gtest.h>

#include <ostream>

#include "host/media_helpers.h"
#include "host/xmltree.h"
#include "pelco/pelco.h"
#include "tests/support/log_capture.h"
#include "tests/support/temp_dir.h"

namespace {

struct DescriptionCase {
    const char* name;
    const char* text;      // null: no file at all
    const char* log_part;  // the log line names the file and line
};

// Test output names a case by its name.
void PrintTo(const DescriptionCase& c, std::ostream* os) { *os << c.name; }

const DescriptionCase kCases[] = {
    {"missing", nullptr, "cannot open"},
    {"unknown_directive", "vendor 41 Pelco\nmodel 0 A\nfoo 1\n", "pelco.inf:3: unknown directive 'foo'"},
    {"bad_default", "vendor 41 Pelco\nmodel 0 A\ndefault video_size x\n", "pelco.inf:3: bad default"},
    {"model_before_vendor", "model 0 A\n", "pelco.inf:1: model before vendor"},
    {"empty", "# nothing\n", "no model"},
};

class DescriptionFailure : public ::testing::TestWithParam<DescriptionCase> {};

TEST_P(DescriptionFailure, SourcesAndLookupsGoOnWithoutIt) {
    const DescriptionCase& c = GetParam();
    auto root = c.text ? std::make_unique<testsupport::MsbRoot>(std::string(c.text))
                       : std::make_unique<testsupport::MsbRoot>(testsupport::MsbRoot::Description::none);
    testsupport::LogCapture log;
    void** tree = xmltree_new();
    xmltree_set_str(tree, const_cast<char*>("cam"), "src_property_list", "ip_address", nullptr);
    xmltree_set_str(tree, const_cast<char*>("7"), "src_property_list", "video_size", nullptr);
    {
        TPelcoMediaSource s(make_long_long(41, 0), tree);
        EXPECT_EQ(s.video_size, 0) << "codes are not read without a description";
        EXPECT_EQ(s.frame_rate, 30);
        EXPECT_EQ(s.rec_file_fmt, 1);
        EXPECT_EQ(std::string(s.frame_header.fcc), "q264");
        EXPECT_EQ(s.max_quality(make_long_long(41, 0)), 0);
        EXPECT_EQ(s.min_quality(make_long_long(41, 0)), 0);
    }
    xmltree_free(tree);
    char name[] = "A";
    EXPECT_EQ(TPelcoMediaSource::find_umsid(41, name), 0u);
    int count = -5;
    EXPECT_EQ(TPelcoMediaSource::get_supported_umsids(&count), nullptr);
    EXPECT_EQ(count, -5);
    EXPECT_TRUE(log.contains_part(c.log_part));
}

INSTANTIATE_TEST_SUITE_P(Descriptions, DescriptionFailure, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A failed parse is not kept: once the file appears, the next user loads it.
TEST(DescriptionRetry, ParsesAgainOnceTheFileIsThere) {
    {
        testsupport::MsbRoot none(testsupport::MsbRoot::Description::none);
        EXPECT_EQ(TPelcoMediaSource::load_description(), nullptr);
    }
    testsupport::MsbRoot shipped;
    int count = 0;
    EXPECT_NE(TPelcoMediaSource::get_supported_umsids(&count), nullptr);
    EXPECT_EQ(count, 7);
}

}  // namespace
