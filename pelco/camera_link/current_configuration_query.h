// One GetCurrentConfiguration exchange of the camera's StreamConfiguration
// service: the request with the stream id it owns, and the decoded answer,
// which the client's context owns until the client is released.
#pragma once

#include <memory>

#include "camera_soap/camera_client.h"

struct CurrentConfigurationQuery {
    _ns1__GetCurrentConfiguration request;
    std::unique_ptr<ns1__StreamID> stream;
    _ns1__GetCurrentConfigurationResponse response;

    CurrentConfigurationQuery() : stream(new ns1__StreamID) {
        request.soap_default(nullptr);
        stream->soap_default(nullptr);  // "type" empty, "id" 0
        request.stream = stream.get();
        response.soap_default(nullptr);
    }

    // Asks for stream id; the SOAP result, SOAP_EOM for a client without a context.
    int run(StreamConfiguration& client, int id) {
        stream->id = id;
        response.soap_default(nullptr);
        return client.soap ? client.__ns1__GetCurrentConfiguration(&request, &response) : SOAP_EOM;
    }
};
