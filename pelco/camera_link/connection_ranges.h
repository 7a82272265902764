// The numbers of a camera's configuration that become ports: the camera's
// HTTP and RTSP ports, and the channel's RTP ports, which are worked out from
// the port base and the host's channel number. Each is checked before it is
// used in any sum, so a hostile value can neither overflow nor wrap into
// another port.
#pragma once

class TPelcoMediaSource;

constexpr int PELCO_MIN_PORT = 1;
constexpr int PELCO_MAX_PORT = 65535;

bool is_port_number(int port);
// A channel the host can have: 0 to PELCO_MAX_CHANNELS - 1.
bool is_host_channel(int channel);

// True when the camera's HTTP or RTSP port is no port number; then one line
// naming the channel has been logged.
bool camera_ports_refused(const TPelcoMediaSource& camera);

// True when the channel is none of the host's or the RTP port base is no port
// number; then one line naming the channel has been logged.
bool channel_ports_refused(const TPelcoMediaSource& camera);
