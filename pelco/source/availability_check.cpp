// The driver's own availability test: the camera's connection data from the
// test's tree, one SOAP probe of its stream configuration service, then a
// test connection of the video stream that is closed again.
#include "camera_soap/camera_client.h"
#include "host/msbinf.h"
#include "host/xmltree.h"
#include "pelco/camera_link/connection_ranges.h"
#include "pelco/camera_link/current_configuration_query.h"
#include "pelco/camera_link/soap_client_setup.h"
#include "pelco/result_codes.h"
#include "pelco/source/pelco_media_source.h"

namespace {

constexpr int kPauseReasonAvailabilityTest = 11;
constexpr int kConnectionTextSize = 128;

std::string read_connection_text(void** config, const char* key) {
    char buffer[kConnectionTextSize] = {0};
    xmltree_get_str(config, "", buffer, kConnectionTextSize - 1, "connection", key, nullptr);
    return buffer;
}

int read_connection_int(void** config, const char* key, int def) {
    return xmltree_get_int(config, def, "connection", key, nullptr);
}

// One GetCurrentConfiguration of the camera's first stream; its answer is not read.
bool camera_answers(const TPelcoMediaSource& camera) {
    StreamConfiguration client;
    char endpoint[PELCO_ENDPOINT_SIZE] = {0};
    if (!prepare_soap_client(client, endpoint, PELCO_ENDPOINT_STREAM_CONFIGURATION, camera)) return false;
    CurrentConfigurationQuery query;
    return query.run(client, 0) == SOAP_OK;
}

}  // namespace

int TPelcoMediaSource::TestAvailability(unsigned long long id, void** config) {
    port = read_connection_int(config, "port", 80);
    ip_address = read_connection_text(config, "address");
    user_name = read_connection_text(config, "username");
    password = read_connection_text(config, "password");
    rtsp_port = read_connection_int(config, "rtsp_port", 554);
    rtp_port_base = read_connection_int(config, "rtp_port_base", 40000);
    nvr_channel_id = read_connection_int(config, "nvr_channel_id", 0);
    umsid = id;
    msb_conf_st* conf = load_description();
    if (umsid != 0 && conf) {
        cmsf_get_enum_default_value(conf, umsid, "video_size", video_size);
        cmsf_get_enum_default_value(conf, umsid, "video_quality", video_quality);
    }
    frame_rate = 30;
    if (check_model(umsid) != 0) return ERR_FAILED;
    if (channel_ports_refused(*this)) return ERR_FAILED;
    if (!camera_answers(*this)) return ERR_SOAP_PROBE;
    audio_enabled = false;
    has_audio = false;
    if (cmsf_pause_rtp_data(nvr_channel_id, kPauseReasonAvailabilityTest) != 0) return ERR_RTP_DATA_PAUSE;
    test_connection = true;
    int r = uses_stream_session() ? createRTSPconnection() : create_media_connection(true);
    test_connection = false;
    if (r != 0) return r;
    __CloseChannel(1);
    return 0;
}
