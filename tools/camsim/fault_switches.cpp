/*
 * Holds the table of fault switches and prints the help text from it. The table only documents:
 * parse_faults() stores whatever names it is given without looking here, and the camera code asks
 * Options for a switch by its literal name. A switch renamed here therefore keeps its old
 * behaviour under its old name, and one added here does nothing until some code looks it up.
 */
#include "tools/camsim/fault_switches.h"

namespace camsim {

// The name column carries the value form for the reader, so it is not a lookup key: "loss=P" is
// stored in Options::faults under "loss". For "status-<method>=NNN" the RTSP side builds the key
// from the lower-case method, so SETUP is matched by "status-setup". Rows are printed in this
// order.
const FaultSwitch kFaultSwitches[] = {
    // SOAP switches aimed at operations take OPS: empty for every operation,
    // else Op, Op@k (the k-th call of Op and every later one) or Op:k (the
    // k-th call only), several joined by '+'.
    {"soap-fault[=OPS]", "soap", "answer a SOAP Fault (HTTP 500)"},
    {"http-401[=OPS]", "soap", "answer 401 Unauthorized without a body"},
    {"http-500[=OPS]", "soap", "answer 500 with an HTML body"},
    {"malformed[=OPS]", "soap", "answer 200 with XML that breaks off"},
    {"close[=OPS]", "soap", "close the connection without an answer"},
    {"hang[=OPS]", "soap", "read the request and never answer"},
    {"no-result[=OPS]", "soap", "GetCurrentConfiguration answers without its result"},
    {"ignore-save[=OPS]", "soap", "SaveAllSettings answers success and changes nothing"},
    {"many-settings=N", "soap", "N settings the driver does not compare before stream 0's own"},
    {"many-scripts=N", "soap", "QueryScripts lists N generated presets (maxEntries N)"},
    {"long-names=L", "soap", "every script description is L bytes long"},
    {"slow=S", "both", "wait S seconds before every SOAP answer, S ms before every RTSP reply"},
    {"status-<method>=NNN", "rtsp", "answer that RTSP method with status NNN"},
    {"vanish=METHOD", "rtsp", "close the connection instead of answering METHOD"},
    {"garble=METHOD", "rtsp", "answer METHOD with bytes that are no RTSP reply"},
    {"huge-reply=METHOD", "rtsp", "answer METHOD announcing a body too large to take"},
    {"no-video", "rtsp", "the session description has no video; SETUP of it is 404"},
    {"no-server-port", "rtsp", "SETUP over UDP names no server_port"},
    {"bad-sprop", "rtsp", "sprop-parameter-sets that are not base64"},
    {"oversize-sps", "rtsp", "an SPS of 300 bytes in sprop-parameter-sets"},
    {"session-timeout=S", "rtsp", "the Session header's timeout (default 60 s)"},
    {"loss=P", "rtp", "drop each packet with probability P"},
    {"reorder=P", "rtp", "hold back a packet behind the next one with probability P"},
    {"duplicate=P", "rtp", "send a packet twice with probability P"},
    {"seed=N", "rtp", "seed of loss, reorder and duplicate (default 1)"},
    {"drop-after=N", "rtp", "stop sending after N packets, the session staying up"},
    {"seq-start=N", "rtp", "first RTP sequence number"},
    {"mtu=N", "rtp", "RTP payloads of at most N bytes (16..1400), as 1200-byte cameras send"},
    {"stap-a", "rtp", "send H.264 parameter sets in one STAP-A packet"},
    {"unknown-nal", "rtp", "put a NAL unit of a reserved type in front of each key frame"},
};

// The count has to be taken here, where the array's size is known; the header declares it without
// a bound, so sizeof would not compile elsewhere. Both constants get external linkage from the
// extern declarations in that header, since a namespace-level const is otherwise local to its
// file.
const int kFaultSwitchCount = sizeof kFaultSwitches / sizeof kFaultSwitches[0];

// The caller picks the stream; main() passes stdout for --help and then exits with 0.
void print_usage(std::FILE* out) {
    std::fputs(
        "usage: camsim --clip FILE [--codec h264|mpeg4] [--http-port P] [--rtsp-port P]\n"
        "              [--user U --password W --auth none|basic|digest]   (RTSP only)\n"
        "              [--fault SWITCH[,SWITCH...]] [--request-log FILE]\n"
        "              [--soap-state FILE] [--state-out FILE] [--soap-answer FILE]\n"
        "A simulated camera on 127.0.0.1. Its first stdout line is\n"
        "{\"http_port\":..,\"rtsp_port\":..,\"pid\":..} (port 0: the OS picks); it runs until SIGTERM.\n"
        "SOAP services answer only at /control/<Service>-1 with a SOAPAction that names the\n"
        "body's operation; other requests get HTTP 404 or a SOAP Fault, noted in the request log.\n"
        "--request-log FILE  every request as received, SOAP and RTSP\n"
        "--soap-state FILE   stream settings, options and scripts to start from\n"
        "--state-out FILE    rewritten after every call that changes the camera: its settings,\n"
        "                    PTZ velocity, zoom, focus and the scripts that ran\n"
        "--soap-answer FILE  answer every routed SOAP request 200 with this body\n"
        "fault switches:\n",
        out);
    // Names are padded to 22 characters and faces to 5, so the meanings line up after 31
    // characters. The widths do not cut: a longer name would be printed whole and push its own row
    // to the right.
    for (int i = 0; i < kFaultSwitchCount; ++i)
        std::fprintf(out, "  %-22s %-5s %s\n", kFaultSwitches[i].name, kFaultSwitches[i].face,
                     kFaultSwitches[i].meaning);
}

}  // namespace camsim
