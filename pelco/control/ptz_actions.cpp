// Operator PTZ actions, each one SOAP call (the focus pulse two) on a client
// of its own. None reports to the host: the outcome is in the log only.
#include <unistd.h>

#include <climits>
#include <cstdio>

#include "camera_soap/camera_client.h"
#include "host/log.h"
#include "pelco/camera_link/soap_client_setup.h"
#include "pelco/source/pelco_media_source.h"

namespace {

// Pan and tilt speeds in the camera's units; the host gives no speed.
constexpr int kPanSpeed = 6000;
constexpr int kTiltSpeed = 4000;
// Lets a focus pulse move the lens, and a preset move finish starting.
constexpr useconds_t kSettleMicros = 300000;

int send_velocity(const TPelcoMediaSource& src, int x, int y) {
    PositioningControl client;
    char endpoint[PELCO_ENDPOINT_SIZE];
    if (!prepare_soap_client(client, endpoint, PELCO_ENDPOINT_POSITIONING_CONTROL, src)) return SOAP_EOM;
    ns5__Xyz rotation;
    rotation.soap_default(nullptr);
    rotation.x = &x;
    rotation.y = &y;
    ns5__Velocity velocity;
    velocity.soap_default(nullptr);
    velocity.rotation = &rotation;
    _ns5__SetVelocity request;
    request.soap_default(nullptr);
    request.velocity = &velocity;
    _ns5__SetVelocityResponse response;
    return soap_call___ns5__SetVelocity(client.soap, client.soap_endpoint_url, nullptr, &request, &response);
}

int send_zoom(const TPelcoMediaSource& src, int in_out) {
    LensControl client;
    char endpoint[PELCO_ENDPOINT_SIZE];
    if (!prepare_soap_client(client, endpoint, PELCO_ENDPOINT_LENS_CONTROL, src)) return SOAP_EOM;
    _ns7__Zoom request;
    request.soap_default(nullptr);
    request.inOut = static_cast<unsigned int>(in_out);
    _ns7__ZoomResponse response;
    return soap_call___ns7__Zoom(client.soap, client.soap_endpoint_url, nullptr, &request, &response);
}

int send_focus(LensControl& client, int near_far) {
    if (!client.soap) return SOAP_EOM;
    _ns7__Focus request;
    request.soap_default(nullptr);
    request.nearFar = static_cast<unsigned int>(near_far);
    _ns7__FocusResponse response;
    return soap_call___ns7__Focus(client.soap, client.soap_endpoint_url, nullptr, &request, &response);
}

int send_script(const TPelcoMediaSource& src, const char* name) {
    ScriptControl client;
    char endpoint[PELCO_ENDPOINT_SIZE];
    if (!prepare_soap_client(client, endpoint, PELCO_ENDPOINT_SCRIPT_CONTROL, src)) return SOAP_EOM;
    _ns8__ExecuteScript request;
    request.soap_default(nullptr);
    request.scriptName = name;
    _ns8__ExecuteScriptResponse response;
    return soap_call___ns8__ExecuteScript(client.soap, client.soap_endpoint_url, nullptr, &request, &response);
}

}  // namespace

int TPelcoMediaSource::PanTiltAction(bool up, bool down, bool left, bool right) {
    int y = (up ? kTiltSpeed : 0) - (down ? kTiltSpeed : 0);
    int x = (right ? kPanSpeed : 0) - (left ? kPanSpeed : 0);
    if (send_velocity(*this, x, y) == SOAP_OK)
        log_Debug("PELCO(%d) PanTiltAction: __ns5__SetVelocity()  succ", nvr_channel_id);
    else log_Debug("PELCO(%d) PanTiltAction: __ns5__SetVelocity()  failure", nvr_channel_id);
    return 0;
}

int TPelcoMediaSource::StopPanTilt() {
    if (send_velocity(*this, 0, 0) == SOAP_OK)
        log_Debug("PELCO(%d) StopPanTilt: __ns5__SetVelocity()  succ", nvr_channel_id);
    else log_Debug("PELCO(%d) StopPanTilt: __ns5__SetVelocity()  failure", nvr_channel_id);
    return 0;
}

int TPelcoMediaSource::ZoomAction(int in_out) {
    if (send_zoom(*this, in_out) == SOAP_OK) log_Debug("PELCO(%d) ZoomAction: __ns7__Zoom()  succ", nvr_channel_id);
    else log_Debug("PELCO(%d) ZoomAction: __ns7__Zoom()  failure", nvr_channel_id);
    return 0;
}

int TPelcoMediaSource::StopZoomAction() {
    if (send_zoom(*this, 0) == SOAP_OK) log_Debug("PELCO(%d) StopZoomAction: __ns7__Zoom()  succ", nvr_channel_id);
    else log_Debug("PELCO(%d) StopZoomAction: __ns7__Zoom()  failure", nvr_channel_id);
    return 0;
}

int TPelcoMediaSource::FocusAction(int near_far) {
    LensControl client;
    char endpoint[PELCO_ENDPOINT_SIZE];
    prepare_soap_client(client, endpoint, PELCO_ENDPOINT_LENS_CONTROL, *this);
    if (send_focus(client, near_far) != SOAP_OK) {
        log_Debug("PELCO(%d) FocusAction: __ns7__Focus()  failure", nvr_channel_id);
        return 0;
    }
    log_Debug("PELCO(%d) FocusAction: __ns7__Focus()  succ", nvr_channel_id);
    ::usleep(kSettleMicros);
    send_focus(client, 0);  // ends the pulse; its answer changes nothing
    return 0;
}

int TPelcoMediaSource::GoToPreset(int preset) {
    if (preset < 0 || preset == INT_MAX) {
        log_Debug("PELCO(%d) GoToPreset: preset %d has no script", nvr_channel_id, preset);
        return 0;
    }
    char name[64];
    std::snprintf(name, sizeof name, "PRESET%d", preset + 1);
    if (send_script(*this, name) != SOAP_OK) {
        log_Debug("PELCO(%d) GoToPreset: ns8__ExecuteScript()  failure", nvr_channel_id);
        return 0;
    }
    log_Debug("PELCO(%d) GoToPreset: ns8__ExecuteScript()  succ", nvr_channel_id);
    ::usleep(kSettleMicros);
    return 0;
}
