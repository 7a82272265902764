// The steps every camera SOAP call starts with: the service's endpoint on the
// camera's address and HTTP port, and the context's time-outs.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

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

// format holds the service path, e.g. "http://%s:%d/control/LensControl-1".
// An endpoint that does not fit the buffer, or a camera without an address,
// disables the client. Returns false
// when the client has no context (then no call may be made).
template <class Client>
bool prepare_soap_client(Client& client, char (&endpoint)[PELCO_ENDPOINT_SIZE], const char* format,
                         const std::string& ip_address, int port) {
    int n = std::snprintf(endpoint, sizeof endpoint, format, ip_address.c_str(), port);
    if (n < 0 || static_cast<size_t>(n) >= sizeof endpoint) disable_soap_client(client);
    // Without a host in the endpoint gSOAP writes the request to standard
    // output, which belongs to the host process: a camera without an address
    // is not called at all.
    if (ip_address.empty()) disable_soap_client(client);
    if (!client.soap) return false;
    client.soap_endpoint_url = endpoint;
    client.soap->recv_timeout = PELCO_SOAP_RECV_TIMEOUT;
    client.soap->send_timeout = PELCO_SOAP_SEND_TIMEOUT;
    client.soap->connect_timeout = PELCO_SOAP_CONNECT_TIMEOUT;
    client.soap->accept_timeout = PELCO_SOAP_ACCEPT_TIMEOUT;
    return true;
}
