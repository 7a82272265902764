// The steps every camera SOAP call starts with: the service's endpoint on the
// camera's address and HTTP port, and the context's time-outs.
#pragma once

#include <cstddef>
#include <cstdio>

#include "pelco/camera_link/camera_address.h"
#include "pelco/camera_link/soap_endpoints.h"
#include "pelco/source/pelco_media_source.h"
#include "stdsoap2.h"

constexpr size_t PELCO_ENDPOINT_SIZE = 1024;
constexpr int PELCO_SOAP_RECV_TIMEOUT = 20;
constexpr int PELCO_SOAP_SEND_TIMEOUT = 15;
constexpr int PELCO_SOAP_CONNECT_TIMEOUT = 15;
constexpr int PELCO_SOAP_ACCEPT_TIMEOUT = 15;

// Drops the client's context: its every call then fails at once, as for a
// client whose context could not be made.
template <class Client>
void disable_soap_client(Client& client) {
    if (!client.soap) return;
    soap_destroy(client.soap);
    soap_end(client.soap);
    soap_free(client.soap);
    client.soap = nullptr;
}

// format is the service's endpoint (soap_endpoints.h), filled with the
// camera's IPv4 address and HTTP port. A camera without an address, with a
// refused address or credentials, with a name that has no IPv4 address, or an
// endpoint that does not fit the buffer disables the client. Returns false when the client has no context (then no call may be
// made).
template <class Client>
bool prepare_soap_client(Client& client, char (&endpoint)[PELCO_ENDPOINT_SIZE], const char* format,
                         const TPelcoMediaSource& camera) {
    // Without a host in the endpoint gSOAP writes the request to standard
    // output, which belongs to the host process: a camera without an address
    // is not called at all.
    char host[PELCO_DOTTED_IPV4_SIZE] = {0};
    bool usable =
        !camera.ip_address.empty() && !camera_target_refused(camera) && resolve_camera_ipv4(camera.ip_address, host);
    int n = usable ? std::snprintf(endpoint, sizeof endpoint, format, host, camera.port) : -1;
    if (n < 0 || static_cast<size_t>(n) >= sizeof endpoint) disable_soap_client(client);
    if (!client.soap) return false;
    client.soap_endpoint_url = endpoint;
    client.soap->recv_timeout = PELCO_SOAP_RECV_TIMEOUT;
    client.soap->send_timeout = PELCO_SOAP_SEND_TIMEOUT;
    client.soap->connect_timeout = PELCO_SOAP_CONNECT_TIMEOUT;
    client.soap->accept_timeout = PELCO_SOAP_ACCEPT_TIMEOUT;
    return true;
}
