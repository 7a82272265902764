// The camera's address, user name and password come from the host's
// configuration and are written into request lines, the SOAP Host header and
// RTSP URLs. A text that could change those requests (a port, a path, user
// information, a second header line) is refused before anything is sent.
#pragma once

#include <string>
#include <string_view>

class TPelcoMediaSource;

// Longest host name (RFC 1035) and the dotted form of an IPv4 address with its NUL.
constexpr size_t PELCO_MAX_HOST_NAME = 253;
constexpr size_t PELCO_DOTTED_IPV4_SIZE = 16;

// An IPv4 dotted quad of four decimal octets, or a host name of at most
// PELCO_MAX_HOST_NAME bytes whose labels follow RFC 1123 and whose last label
// is not all digits.
bool is_usable_camera_address(std::string_view address);

// A user name or password that fits on one request line: no CR, LF or NUL.
bool is_usable_camera_credential(std::string_view text);

// True when the camera's address, credentials or ports must not be used; then
// one line naming the channel has been logged. An empty address is not judged
// here: every caller already answers a camera without one.
bool camera_target_refused(const TPelcoMediaSource& camera);

// The dotted IPv4 form of the address: a dotted quad as it is, a name by the
// system's resolver, IPv4 only (the camera's SOAP services are reached over
// IPv4, and a resolver asked for any family may answer IPv6 first). False
// when the name has no IPv4 address.
bool resolve_camera_ipv4(const std::string& address, char (&dotted)[PELCO_DOTTED_IPV4_SIZE]);
