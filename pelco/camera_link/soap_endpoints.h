// The camera's SOAP services, as prepare_soap_client formats them: the
// camera's IPv4 address, then its HTTP port.
#pragma once

constexpr const char* PELCO_ENDPOINT_STREAM_CONFIGURATION = "http://%s:%d/control/StreamConfiguration-1";
constexpr const char* PELCO_ENDPOINT_POSITIONING_CONTROL = "http://%s:%d/control/PositioningControl-1";
constexpr const char* PELCO_ENDPOINT_LENS_CONTROL = "http://%s:%d/control/LensControl-1";
constexpr const char* PELCO_ENDPOINT_SCRIPT_CONTROL = "http://%s:%d/control/ScriptControl-1";
