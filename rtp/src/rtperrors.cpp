#include "rtperrors.h"

namespace jrtplib {
namespace {

struct ErrorText {
    int code;
    const char* text;
};

constexpr ErrorText kErrorTexts[] = {
    {ERR_RTP_OUTOFMEM, "Out of memory"},
    {ERR_RTP_SESSION_ALREADYCREATED, "The session is already created"},
    {ERR_RTP_SESSION_NOTCREATED, "The session has not been created"},
    {ERR_RTP_SESSION_UNSUPPORTEDTRANSMISSIONPROTOCOL, "The requested transmission protocol is not supported"},
    {ERR_RTP_UDPV4TRANS_CANTBINDRTCPSOCKET, "Can't bind RTCP socket"},
    {ERR_RTP_UDPV4TRANS_CANTBINDRTPSOCKET, "Can't bind RTP socket"},
    {ERR_RTP_UDPV4TRANS_CANTCREATESOCKET, "Can't create socket"},
    {ERR_RTP_UDPV4TRANS_INVALIDADDRESSTYPE, "Invalid address type"},
    {ERR_RTP_UDPV4TRANS_NOSUCHENTRY, "Specified entry could not be found"},
    {ERR_RTP_UDPV4TRANS_PORTBASENOTEVEN, "The specified port base is not an even number"},
    {ERR_RTP_UDPV4TRANS_TOOMANYDESTINATIONS, "Too many destinations"},
    {ERR_RTP_PACKET_INVALIDPACKET, "The packet is not a valid RTP packet"},
    {ERR_RTP_PACKET_TOOSHORT, "The packet is shorter than its headers"},
    {ERR_RTP_PACKET_BADVERSION, "The packet is not RTP version 2"},
    {ERR_RTP_PACKET_BADPADDING, "The packet's padding count exceeds its payload"},
    {ERR_RTP_PACKET_BADEXTENSION, "The packet's header extension runs past its end"},
    {ERR_RTP_PACKET_RTCPTYPE, "The packet carries an RTCP payload type"},
    {ERR_RTP_PACKET_TRUNCATED, "The datagram was larger than the receive buffer"},
    {ERR_RTP_SESSIONPARAMS_NOPOLLTHREAD, "This library has no poll thread"},
};

}  // namespace

std::string RTPGetErrorString(int errcode) {
    if (errcode >= 0) return "No error";
    for (const ErrorText& e : kErrorTexts)
        if (e.code == errcode) return e.text;
    return "Unknown error code " + std::to_string(errcode);
}

}  // namespace jrtplib
