// The host's media-source class chain: TIpCameraSource : TNetMediaSource :
// TMediaSource : TObject.
//
// The host calls a camera object only through its virtual table, by slot, so
// TMediaSource introduces every virtual method of the chain in slot order and
// the derived host classes only override. Three kinds of body stand here:
//   - inline defaults, compiled into the driver with these declarations;
//   - host methods, implemented in libmsbhost (host_runtime/);
//   - methods that the camera driver supplies (pure here).
// Do not reorder, insert or remove a virtual method: every slot is interface.
//
// Where nvr_channel_id comes from: the constructor taking the host's creation
// record copies it from TMediaSourceInfo::nvr_channel_id; the constructor that
// takes only a umsid and a configuration tree reads the tree's
// "src_property_list"/"nvr_channel_id" (default -1); the default constructor
// leaves it -1 (no channel).
#pragma once

#include <cstdio>
#include <string>

#include "host/host_api.h"
#include "host/host_types.h"
#include "host/media_helpers.h"
#include "host/object.h"

// Gives the host one fixed set of calls for any camera and lets a driver fill in the
// camera-specific part. Calls that carry a channel number arrive at the upper slots;
// TIpCameraSource, which stands for a single channel, implements these, and the two shown inline
// drop the number and go on to the double-underscore method of the same name. TNetMediaSource sits
// between them with the network address, the login and the PTZ request methods. The three classes
// share their state through public fields, which the mode queries and the channel-name lookup read
// directly. Pure methods remain even in TIpCameraSource, so only a driver's class can be
// instantiated.
class HOST_API TMediaSource : public TObject {
public:
    TMediaSource();
    // Virtual, so deleting through a pointer to any class of the chain also runs the driver's
    // destructor.
    ~TMediaSource() override;  // 1

    // 2: TObject::display_status
    virtual int GetNumOfChannel() = 0;                           // 3
    virtual int OpenChannel(int, unsigned long long) = 0;        // 4
    virtual int CloseChannel(int, unsigned long long) = 0;       // 5
    virtual int CancelOpenChannel(int, unsigned long long) = 0;  // 6
    virtual int GetStreamCapabilities() = 0;                     // 7
    virtual int StartChannel(int) = 0;                           // 8
    virtual int StopChannel(int) = 0;                            // 9
    virtual int CancelStartChannel(int) = 0;                     // 10
    virtual int GetStreamCapabilities2();                        // 11
    // Support is checked first, through the non-virtual host method and not through slot 18. On a
    // model without support both this and IsUserStreamingMode answer false, even though
    // streaming_mode is 0; a streaming_mode of 2 would also make both false.
    virtual bool IsAutoStreamingMode() {                         // 12
        return __UserStreamingModeSupported() && streaming_mode == 0;
    }
    virtual bool IsUserStreamingMode() {  // 13
        return __UserStreamingModeSupported() && streaming_mode == 1;
    }
    // Tests its own field without the support check, so it can be true at the same time as either
    // of the two modes above.
    virtual bool IsMultiStreamingMode() { return multi_streaming_mode == 1; }    // 14
    virtual int GetAllMediaPropertyValues(unsigned long long, void**, int, int,  // 15
                                          string_list, string_list&);
    virtual int GetAllMediaPropertyDefValues(unsigned long long, void**, int,  // 16
                                             string_list&);
    virtual int GetMultiStreamInfo2(int*);                            // 17
    virtual bool UserStreamingModeSupported() { return false; }       // 18
    // Overloads slot 7. A derived class that declares just one of the two hides the other from
    // calls made through the derived type, while calls through TMediaSource still find both. The
    // default reports one supported stream.
    virtual int GetStreamCapabilities(bool& supported, int& count) {  // 19
        supported = true;
        count = 1;
        return 0;
    }
    // Writes through info without a null check, so the caller must pass a valid int.
    virtual long long GetUserModeMultiStreamInfo(int* info) {  // 20
        *info = 0;
        return 0;
    }
    virtual int GetMultiStreamInfo(int*);                                          // 21
    virtual int QueryChannelName(int) = 0;                                         // 22
    virtual int IsStreamDataAvailable(int, unsigned long long, int&) = 0;          // 23
    virtual int ReadStreamData(int, unsigned long long, unsigned char*, int) = 0;  // 24
    virtual int NotifyEndOfRead(int, unsigned long long) = 0;                      // 25
    virtual int VideoSourceControl(std::string) { return 0; }                      // 26
    virtual int Control(void**) = 0;                                               // 27
    // The default answers 0 without looking at the configuration tree, so a 0 from a driver that
    // does not override it says nothing about the camera. The two edge-setting defaults below
    // answer -1 instead.
    virtual int TestAvailability(void**) { return 0; }                             // 28
    virtual int TestEdgeSetting(unsigned long long, void**, TEdgeSettingInfo*) {   // 29
        return -1;
    }
    virtual int SetEdgeConfig(unsigned long long, void**) { return -1; }           // 30
    virtual int GetUmsidInfo(umsid_info_st*) { return 0; }                         // 31
    virtual int GetUmsidInfo_V2(umsid_info_st*, char*, char*, int&) { return 0; }  // 32
    // Accepts every combination and sets ok itself, so the caller need not initialise it. Neither
    // this default nor CheckConstraint calls the other: a driver that restricts settings has to
    // override both if both are to refuse them.
    virtual int CheckConstraint_V2(int, int, int, int, bool& ok, int, int) {       // 33
        ok = true;
        return 0;
    }
    virtual int CheckConstraint(int, int, int, int, bool& ok) {  // 34
        ok = true;
        return 0;
    }
    virtual int SetEvent(int, void**) { return 0; }                                 // 35
    virtual int StartEvent() = 0;                                                   // 36
    virtual int StopEvent() = 0;                                                    // 37
    virtual int GetEventType() = 0;                                                 // 38
    virtual int GetNvrChannelInfo(int&, char*, int);                                // 39
    virtual int GetNvrChannelId() { return nvr_channel_id; }                        // 40
    // The upper half is all ones and the lower half zero, which gives 0xFFFFFFFF00000000. A driver
    // overrides this to report the identifier of its camera.
    virtual unsigned long long GetChannelUmsid() { return make_long_long(-1, 0); }  // 41
    // The spelling is part of the interface for source code: an override has to repeat it exactly,
    // or the derived class stays abstract.
    virtual char* GetIpAaddress() = 0;                                              // 42
    virtual int PtzGetExecterType() = 0;                                            // 43
    virtual int PtzStart(unsigned long long, void**, int, int, char*) = 0;          // 44
    virtual int PtzNext(int*, int*) = 0;                                            // 45
    virtual int PtzGetResult(void*, int*) = 0;                                      // 46
    virtual int GetOneSnapshot(unsigned long long, void**, unsigned char*, int,     // 47
                               bool&) = 0;
    virtual int SendAudioData(unsigned long long, void**, FILE*) { return 0; }  // 48
    virtual int MediaStreamControl(int, unsigned long long,                     // 49
                                   media_channel_stream_ctrl_st*) {
        return 0;
    }
    // The result is 0 even when the codec is unknown, so a caller has to look at *codec for -999
    // and not at the return value. A null codec is accepted and nothing is written.
    virtual int GetCodec(unsigned long long, int, int* codec) {  // 50
        if (codec) *codec = -999;                                // unknown codec
        return 0;
    }
    virtual int GetDevInfo(TMediaSourceDeviceInfo*) { return 0; }                 // 51
    virtual int UpdateMultiStreamInfo() { return 0; }                             // 52
    virtual int reconfig(void**, unsigned long long) { return 0; }                // 53
    virtual int ReconfigChannel(int, unsigned long long) { return 0; }            // 54
    // This and the next five share one signature, so exchanging two of them would still compile
    // but would send calls from an already built host to the wrong method.
    virtual int f_max(unsigned long long, int) { return 0; }                      // 55
    virtual int f_min(unsigned long long, int) { return 0; }                      // 56
    virtual int f_mid(unsigned long long, int) { return 0; }                      // 57
    virtual int f_max_mpeg4(unsigned long long, int) { return 0; }                // 58
    virtual int f_min_mpeg4(unsigned long long, int) { return 0; }                // 59
    virtual int f_mid_mpeg4(unsigned long long, int) { return 0; }                // 60
    virtual int max_quality(unsigned long long) = 0;                              // 61
    virtual int min_quality(unsigned long long) = 0;                              // 62
    virtual int GetRecordingStreamInfo(char*, int&);                              // 63
    virtual int get_aux_jpg_resolution() { return 2; }                            // 64
    virtual int get_aux_jpg2_resolution() { return 4; }                           // 65
    virtual std::string GetHomeUrl() = 0;                                         // 66
    virtual std::string get_id_string(unsigned long long, void**) = 0;            // 67
    virtual int GetPtzNetxCgiReq(int, char*, int, char*, int, int*) = 0;          // 68
    virtual int ProcPtzCgiReq(int, int, int, char*, char*, int, bool&) = 0;       // 69
    virtual int ProcPtzCgiReq(int, int, int, char*, char*, int) = 0;              // 70
    virtual ptz_table_st* get_ptz_table() = 0;                                    // 71
    virtual int PtzGetCapabilities(unsigned long long) = 0;                       // 72
    virtual int PtzGetPresetTable(unsigned long long, char*, int) = 0;            // 73
    virtual int PtzGetPresetCapabilities(unsigned long long) = 0;                 // 74
    virtual int PtzConvArg(int, char*, int) = 0;                                  // 75
    virtual int GetHttpVersion() = 0;                                             // 76
    virtual bool SupportAdminUser() = 0;                                          // 77
    virtual const char* GetAdminPassword() = 0;                                   // 78
    virtual const char* GetPtzExtraReq() = 0;                                     // 79
    virtual int ConvSetPresetArg(char*) = 0;                                      // 80
    virtual int MakePresetArg(char*, int, char*) = 0;                             // 81
    virtual int SendHttpAuth() = 0;                                               // 82
    // Slots 83 to 92 repeat the channel and stream calls of slots 4 to 6, 8 to 10 and 22 to 25
    // without the channel number. They are the place for a driver's own work on its one camera.
    virtual int __StartChannel() = 0;                                             // 83
    virtual int __StopChannel() = 0;                                              // 84
    virtual int __CancelStartChannel() = 0;                                       // 85
    virtual int __OpenChannel(unsigned long long) = 0;                            // 86
    virtual int __CloseChannel(unsigned long long) = 0;                           // 87
    virtual int __CancelOpenChannel(unsigned long long) = 0;                      // 88
    virtual int __QueryChannelName() = 0;                                         // 89
    virtual int __IsStreamDataAvailable(int, int&) = 0;                           // 90
    virtual int __ReadStreamData(unsigned long long, unsigned char*, int) = 0;    // 91
    virtual int __NotifyEndOfRead(unsigned long long) = 0;                        // 92
    virtual std::string GetSnapshotUrl(unsigned long long) = 0;                   // 93
    virtual int GetOneSnapshot2(unsigned long long, void**, unsigned char*, int,  // 94
                                char*, int, bool&) = 0;
    // No buffer size is passed. __QueryChannelName supplies 1024 bytes, so an implementation may
    // write at most 1023 characters and a NUL.
    virtual int get_channel_name(char*) = 0;  // 95

    // Host services for the driver (not virtual).
    bool __UserStreamingModeSupported();
    // Size of one video frame for a model, resolution code and quality code, in bytes.
    int EstimatedVideoFrameSize(unsigned long long umsid, int resolution, int quality);

    // Fields the host fills (and the driver reads), in the host's order.
    int nvr_channel_id = -1;
    // The same 64 bytes as in TMediaSourceInfo and MediaFrameHeader, so a text of up to 63
    // characters and its NUL fits in all three. The frame header's offsets are asserted, so this
    // size cannot grow there.
    char nvr_channel_info[64] = {0};
    // Host library and driver both compile in the offsets of these fields. Inserting or resizing
    // one shifts those behind it, and both sides then have to be rebuilt together.
    bool has_audio = false;
    int stream_profiles = 1;
    int push_mode = 0;
    int streaming_mode = 0;
    int multi_streaming_mode = 0;
};

// Adds what a camera reached over the network needs and implements the PTZ request slots. It stays
// abstract: the channel methods, get_ptz_table, PtzGetCapabilities and PtzGetPresetTable, among
// others, are still pure here.
class HOST_API TNetMediaSource : public TMediaSource {
public:
    TNetMediaSource();
    ~TNetMediaSource() override;

    int PtzStart(unsigned long long, void**, int, int, char*) override;       // 44
    int PtzNext(int*, int*) override;                                         // 45
    int PtzGetResult(void*, int*) override;                                   // 46
    std::string get_id_string(unsigned long long, void**) override;           // 67
    int GetPtzNetxCgiReq(int, char*, int, char*, int, int*) override;         // 68
    // Both overloads are overridden together. A further class that overrides one of them hides the
    // other from calls through its own type unless it adds a using declaration.
    int ProcPtzCgiReq(int, int, int, char*, char*, int, bool&) override;      // 69
    int ProcPtzCgiReq(int, int, int, char*, char*, int) override;             // 70
    int PtzGetPresetCapabilities(unsigned long long) override { return -1; }  // 74
    // Leaves the caller's buffer as it was, so an argument that needs converting requires an
    // override.
    int PtzConvArg(int, char*, int) override { return 0; }                    // 75
    int GetHttpVersion() override;                                            // 76
    bool SupportAdminUser() override;                                         // 77
    const char* GetAdminPassword() override;                                  // 78
    const char* GetPtzExtraReq() override;                                    // 79
    int ConvSetPresetArg(char*) override;                                     // 80
    int MakePresetArg(char*, int, char*) override;                            // 81
    int SendHttpAuth() override { return 1; }                                 // 82

    // Empty means that no camera address is known; QueryChannelName tests for this before it asks
    // the camera.
    std::string ip_address;
    std::string user_name;
    std::string password;
    // 80 and 554 are the standard ports of HTTP and RTSP, and they hold until a configured value
    // replaces them.
    int port = 80;
    int rtsp_port = 554;
    int rtp_port_base = 40000;
    int ptz_capabilities = 0;
};

// Treats one camera as one channel, which is why its overrides leave the channel number unnamed. A
// driver derives from it and must at least supply the methods still pure, such as __OpenChannel,
// __CloseChannel, __ReadStreamData and get_channel_name.
class HOST_API TIpCameraSource : public TNetMediaSource {
public:
    TIpCameraSource();
    TIpCameraSource(unsigned long long umsid, void** config);
    TIpCameraSource(TMediaSourceInfo* source_info, TMediaStreamInfo* stream_info);
    ~TIpCameraSource() override;

    int GetNumOfChannel() override { return 1; }                     // 3
    int OpenChannel(int, unsigned long long stream) override;        // 4
    int CloseChannel(int, unsigned long long stream) override;       // 5
    int CancelOpenChannel(int, unsigned long long stream) override;  // 6
    int StartChannel(int) override;                                  // 8
    int StopChannel(int) override;                                   // 9
    int CancelStartChannel(int) override;                            // 10
    int QueryChannelName(int) override {                             // 22
        // Without an address the answer is -3 at once and channel_name keeps its old text.
        if (ip_address.empty()) return -3;                           // no camera address
        // A virtual call, so a driver that overrides __QueryChannelName is reached from here.
        return __QueryChannelName();
    }
    int IsStreamDataAvailable(int, unsigned long long stream, int& available) override;        // 23
    int ReadStreamData(int, unsigned long long stream, unsigned char* buf, int len) override;  // 24
    // Passes the stream on with no address check, and the default it reaches does nothing and
    // answers 0.
    int NotifyEndOfRead(int, unsigned long long stream) override {                             // 25
        return __NotifyEndOfRead(stream);
    }
    int GetOneSnapshot(unsigned long long, void**, unsigned char*, int, bool&) override;  // 47
    // These defaults let a driver without a separate start, stop or cancel step leave them out.
    // Opening, closing and reading have no such default.
    int __StartChannel() override { return 0; }                                           // 83
    int __StopChannel() override { return 0; }                                            // 84
    int __CancelStartChannel() override { return 0; }                                     // 85
    int __CancelOpenChannel(unsigned long long) override { return 0; }                    // 88
    int __QueryChannelName() override {                                                   // 89
        // Zeroed, so an implementation that answers 0 without writing anything yields an empty
        // name and not stray bytes.
        char name[1024] = {0};
        int r = get_channel_name(name);
        // Passes the driver's error code on unchanged; channel_name is replaced only after a 0.
        if (r != 0) return r;
        // A name that fills all 1024 bytes would have no NUL, and the assignment below would read
        // past the array. The last byte is given up for it, which leaves at most 1023 characters.
        name[sizeof name - 1] = '\0';
        channel_name = name;
        return 0;
    }
    // Does not write the int it is given, so a caller that reads it afterwards must have set it
    // beforehand.
    int __IsStreamDataAvailable(int, int&) override { return 0; }                     // 90
    int __NotifyEndOfRead(unsigned long long) override { return 0; }                  // 92
    int GetOneSnapshot2(unsigned long long, void**, unsigned char*, int, char*, int,  // 94
                        bool&) override;

    // Push mode: the host's own event and availability handling.
    int PushSetEvent(int, int, void**);
    // The push methods have no slot, so the host cannot reach them through the virtual table. A
    // driver has to call them from its own overrides, for instance from StartEvent when push_mode
    // is 1.
    int PushStartEvent();
    int PushStopEvent();
    // Needs the umsid as well as the tree, whereas TestAvailability in slot 28 receives only the
    // tree; an override that forwards here has to provide the umsid itself.
    int PushTestAvailability(unsigned long long umsid, void** config);

    // Filled by __QueryChannelName and empty until a query succeeds; a later failed query leaves
    // the previous name in place.
    std::string channel_name;
};
