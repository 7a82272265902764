// The camera's control API as soapcpp2 reads it: seven SOAP 1.1 services,
// document/literal, each at /control/<Service>-1 on the camera's HTTP port.
// Only the operations the driver calls carry their full messages; the others
// keep their names and places so each service's operation order stays the
// camera's.
//
// The order of first use below is the order of the namespace table (and of
// the xmlns declarations on every envelope): ns6 first, then the services.

//gsoap ns6 schema namespace: http://www.pelco.com/api/Pelco/1
//gsoap ns6 schema form: unqualified
//gsoap ns1 schema namespace: urn:schemas-pelco-com:service:StreamConfiguration:1
//gsoap ns1 schema form: unqualified
//gsoap ns2 schema namespace: urn:schemas-pelco-com:service:MotionDetection:1
//gsoap ns2 schema form: unqualified
//gsoap ns3 schema namespace: urn:schemas-pelco-com:service:CameraConfiguration:1
//gsoap ns3 schema form: unqualified
//gsoap ns4 schema namespace: urn:schemas-pelco-com:service:PelcoConfiguration:1
//gsoap ns4 schema form: unqualified
//gsoap ns5 schema namespace: urn:schemas-pelco-com:service:PositioningControl:1
//gsoap ns5 schema form: unqualified
//gsoap ns7 schema namespace: urn:schemas-pelco-com:service:LensControl:1
//gsoap ns7 schema form: unqualified
//gsoap ns8 schema namespace: urn:schemas-pelco-com:service:ScriptControl:1
//gsoap ns8 schema form: unqualified

#import "stlvector.h"

typedef std::string xsd__string;
typedef std::string xsd__decimal;

// Maker schema types no operation of the driver uses.
typedef std::string ns6__Name;
typedef std::string ns6__GUID;

/* ---- StreamConfiguration ---- */

//gsoap ns1 service name: StreamConfiguration
//gsoap ns1 service type: StreamConfiguration
//gsoap ns1 service port: http://127.0.0.1/control/StreamConfiguration-1
//gsoap ns1 service namespace: urn:schemas-pelco-com:service:StreamConfiguration:1
//gsoap ns1 service transport: http://schemas.xmlsoap.org/soap/http
//gsoap ns1 service method-style: GetStreamCount document
//gsoap ns1 service method-encoding: GetStreamCount literal
//gsoap ns1 service method-action: GetStreamCount urn:schemas-pelco-com:service:StreamConfiguration:1#GetStreamCount
//gsoap ns1 service method-style: GetCurrentConfiguration document
//gsoap ns1 service method-encoding: GetCurrentConfiguration literal
//gsoap ns1 service method-action: GetCurrentConfiguration urn:schemas-pelco-com:service:StreamConfiguration:1#GetCurrentConfiguration
//gsoap ns1 service method-style: QueryOptions document
//gsoap ns1 service method-encoding: QueryOptions literal
//gsoap ns1 service method-action: QueryOptions urn:schemas-pelco-com:service:StreamConfiguration:1#QueryOptions
//gsoap ns1 service method-style: SaveSettings document
//gsoap ns1 service method-encoding: SaveSettings literal
//gsoap ns1 service method-action: SaveSettings urn:schemas-pelco-com:service:StreamConfiguration:1#SaveSettings
//gsoap ns1 service method-style: GetAllSettings document
//gsoap ns1 service method-encoding: GetAllSettings literal
//gsoap ns1 service method-action: GetAllSettings urn:schemas-pelco-com:service:StreamConfiguration:1#GetAllSettings
//gsoap ns1 service method-style: GetAllCurrentConfiguration document
//gsoap ns1 service method-encoding: GetAllCurrentConfiguration literal
//gsoap ns1 service method-action: GetAllCurrentConfiguration urn:schemas-pelco-com:service:StreamConfiguration:1#GetAllCurrentConfiguration
//gsoap ns1 service method-style: QueryAllOptions document
//gsoap ns1 service method-encoding: QueryAllOptions literal
//gsoap ns1 service method-action: QueryAllOptions urn:schemas-pelco-com:service:StreamConfiguration:1#QueryAllOptions
//gsoap ns1 service method-style: SaveAllSettings document
//gsoap ns1 service method-encoding: SaveAllSettings literal
//gsoap ns1 service method-action: SaveAllSettings urn:schemas-pelco-com:service:StreamConfiguration:1#SaveAllSettings
//gsoap ns1 service method-style: ApplyDynamicSettings document
//gsoap ns1 service method-encoding: ApplyDynamicSettings literal
//gsoap ns1 service method-action: ApplyDynamicSettings urn:schemas-pelco-com:service:StreamConfiguration:1#ApplyDynamicSettings
//gsoap ns1 service method-style: GetPresets document
//gsoap ns1 service method-encoding: GetPresets literal
//gsoap ns1 service method-action: GetPresets urn:schemas-pelco-com:service:StreamConfiguration:1#GetPresets
//gsoap ns1 service method-style: GetCurrentPresetName document
//gsoap ns1 service method-encoding: GetCurrentPresetName literal
//gsoap ns1 service method-action: GetCurrentPresetName urn:schemas-pelco-com:service:StreamConfiguration:1#GetCurrentPresetName

class ns1__StreamID {
  public:
    std::string type 1;
    int id 1;
};

class ns1__Resolution {
  public:
    int width 1;
    int height 1;
};

class ns1__Setting {
  public:
    std::string name 1;
    xsd__decimal* decimalValue 0;
    std::string* stringValue 0;
    ns1__Resolution* resolutionValue 0;
    unsigned int* intValue 0;
    bool* booleanValue 0;
};

class ns1__StringEnumeration {
  public:
    std::vector<std::string> value 0;
};

class ns1__FreeFormString {
  public:
    int maxLength 1;
};

class ns1__DecimalEnumeration {
  public:
    std::vector<xsd__decimal> value 0;
};

class ns1__ResolutionEnumeration {
  public:
    std::vector<ns1__Resolution*> value 0;
};

class ns1__IntRange {
  public:
    int minValue 1;
    int maxValue 1;
    int* default_ 0;
};

class ns1__BooleanOption {
  public:
    bool* default_ 0;
};

class ns1__SettingOptions {
  public:
    std::string name 1;
    ns1__StringEnumeration* stringEnumeration 0;
    ns1__FreeFormString* freeFormString 0;
    ns1__DecimalEnumeration* decimalEnumeration 0;
    ns1__ResolutionEnumeration* resolutionEnumeration 0;
    ns1__IntRange* intRange 0;
    ns1__BooleanOption* boolean 0;
};

class ns1__QueryResult {
  public:
    std::vector<ns1__Setting*> setting 0;
    std::vector<ns1__SettingOptions*> settingOptions 0;
};

class ns1__StreamSettings {
  public:
    std::vector<ns1__Setting*> setting 0;
};

class ns1__StreamIDSettings {
  public:
    ns1__StreamID* stream 1;
    ns1__StreamSettings* settings 1;
};

class ns1__StreamIDSettingsList {
  public:
    std::vector<ns1__StreamIDSettings*> streamIDSettings 0;
};

class _ns1__GetStreamCount { };
class _ns1__GetStreamCountResponse { };
int __ns1__GetStreamCount(_ns1__GetStreamCount* ns1__GetStreamCount, _ns1__GetStreamCountResponse* ns1__GetStreamCountResponse);

class _ns1__GetCurrentConfiguration {
  public:
    ns1__StreamID* stream 1;
};

class _ns1__GetCurrentConfigurationResponse {
  public:
    ns1__QueryResult* result 1;
};

int __ns1__GetCurrentConfiguration(_ns1__GetCurrentConfiguration* ns1__GetCurrentConfiguration, _ns1__GetCurrentConfigurationResponse* ns1__GetCurrentConfigurationResponse);

class _ns1__QueryOptions { };
class _ns1__QueryOptionsResponse { };
int __ns1__QueryOptions(_ns1__QueryOptions* ns1__QueryOptions, _ns1__QueryOptionsResponse* ns1__QueryOptionsResponse);

class _ns1__SaveSettings { };
class _ns1__SaveSettingsResponse { };
int __ns1__SaveSettings(_ns1__SaveSettings* ns1__SaveSettings, _ns1__SaveSettingsResponse* ns1__SaveSettingsResponse);

class _ns1__GetAllSettings { };
class _ns1__GetAllSettingsResponse { };
int __ns1__GetAllSettings(_ns1__GetAllSettings* ns1__GetAllSettings, _ns1__GetAllSettingsResponse* ns1__GetAllSettingsResponse);

class _ns1__GetAllCurrentConfiguration { };
class _ns1__GetAllCurrentConfigurationResponse { };
int __ns1__GetAllCurrentConfiguration(_ns1__GetAllCurrentConfiguration* ns1__GetAllCurrentConfiguration, _ns1__GetAllCurrentConfigurationResponse* ns1__GetAllCurrentConfigurationResponse);

class _ns1__QueryAllOptions { };
class _ns1__QueryAllOptionsResponse { };
int __ns1__QueryAllOptions(_ns1__QueryAllOptions* ns1__QueryAllOptions, _ns1__QueryAllOptionsResponse* ns1__QueryAllOptionsResponse);

class _ns1__SaveAllSettings {
  public:
    std::string streamType 1;
    ns1__StreamIDSettingsList* streamSettingsList 1;
};

class _ns1__SaveAllSettingsResponse {
  public:
};

int __ns1__SaveAllSettings(_ns1__SaveAllSettings* ns1__SaveAllSettings, _ns1__SaveAllSettingsResponse* ns1__SaveAllSettingsResponse);

class _ns1__ApplyDynamicSettings { };
class _ns1__ApplyDynamicSettingsResponse { };
int __ns1__ApplyDynamicSettings(_ns1__ApplyDynamicSettings* ns1__ApplyDynamicSettings, _ns1__ApplyDynamicSettingsResponse* ns1__ApplyDynamicSettingsResponse);

class _ns1__GetPresets { };
class _ns1__GetPresetsResponse { };
int __ns1__GetPresets(_ns1__GetPresets* ns1__GetPresets, _ns1__GetPresetsResponse* ns1__GetPresetsResponse);

class _ns1__GetCurrentPresetName { };
class _ns1__GetCurrentPresetNameResponse { };
int __ns1__GetCurrentPresetName(_ns1__GetCurrentPresetName* ns1__GetCurrentPresetName, _ns1__GetCurrentPresetNameResponse* ns1__GetCurrentPresetNameResponse);


/* ---- MotionDetection ---- */

//gsoap ns2 service name: MotionDetection
//gsoap ns2 service type: MotionDetection
//gsoap ns2 service port: http://127.0.0.1/control/MotionDetection-1
//gsoap ns2 service namespace: urn:schemas-pelco-com:service:MotionDetection:1
//gsoap ns2 service transport: http://schemas.xmlsoap.org/soap/http
//gsoap ns2 service method-style: GetMDRegions document
//gsoap ns2 service method-encoding: GetMDRegions literal
//gsoap ns2 service method-action: GetMDRegions urn:schemas-pelco-com:service:MotionDetection:1#GetMDRegions
//gsoap ns2 service method-style: SetMDRegions document
//gsoap ns2 service method-encoding: SetMDRegions literal
//gsoap ns2 service method-action: SetMDRegions urn:schemas-pelco-com:service:MotionDetection:1#SetMDRegions
//gsoap ns2 service method-style: ClearMDRegions document
//gsoap ns2 service method-encoding: ClearMDRegions literal
//gsoap ns2 service method-action: ClearMDRegions urn:schemas-pelco-com:service:MotionDetection:1#ClearMDRegions
//gsoap ns2 service method-style: GetAlarmState document
//gsoap ns2 service method-encoding: GetAlarmState literal
//gsoap ns2 service method-action: GetAlarmState urn:schemas-pelco-com:service:MotionDetection:1#GetAlarmState
//gsoap ns2 service method-style: SetMDConfiguration document
//gsoap ns2 service method-encoding: SetMDConfiguration literal
//gsoap ns2 service method-action: SetMDConfiguration urn:schemas-pelco-com:service:MotionDetection:1#SetMDConfiguration
//gsoap ns2 service method-style: GetMDConfiguration document
//gsoap ns2 service method-encoding: GetMDConfiguration literal
//gsoap ns2 service method-action: GetMDConfiguration urn:schemas-pelco-com:service:MotionDetection:1#GetMDConfiguration
//gsoap ns2 service method-style: ResetMDConfiguration document
//gsoap ns2 service method-encoding: ResetMDConfiguration literal
//gsoap ns2 service method-action: ResetMDConfiguration urn:schemas-pelco-com:service:MotionDetection:1#ResetMDConfiguration
//gsoap ns2 service method-style: GetGridSize document
//gsoap ns2 service method-encoding: GetGridSize literal
//gsoap ns2 service method-action: GetGridSize urn:schemas-pelco-com:service:MotionDetection:1#GetGridSize
//gsoap ns2 service method-style: GetMaxSensitivity document
//gsoap ns2 service method-encoding: GetMaxSensitivity literal
//gsoap ns2 service method-action: GetMaxSensitivity urn:schemas-pelco-com:service:MotionDetection:1#GetMaxSensitivity
//gsoap ns2 service method-style: GetMaxRegions document
//gsoap ns2 service method-encoding: GetMaxRegions literal
//gsoap ns2 service method-action: GetMaxRegions urn:schemas-pelco-com:service:MotionDetection:1#GetMaxRegions
//gsoap ns2 service method-style: GetEnabled document
//gsoap ns2 service method-encoding: GetEnabled literal
//gsoap ns2 service method-action: GetEnabled urn:schemas-pelco-com:service:MotionDetection:1#GetEnabled
//gsoap ns2 service method-style: SetEnabled document
//gsoap ns2 service method-encoding: SetEnabled literal
//gsoap ns2 service method-action: SetEnabled urn:schemas-pelco-com:service:MotionDetection:1#SetEnabled

class _ns2__GetMDRegions { };
class _ns2__GetMDRegionsResponse { };
int __ns2__GetMDRegions(_ns2__GetMDRegions* ns2__GetMDRegions, _ns2__GetMDRegionsResponse* ns2__GetMDRegionsResponse);

class _ns2__SetMDRegions { };
class _ns2__SetMDRegionsResponse { };
int __ns2__SetMDRegions(_ns2__SetMDRegions* ns2__SetMDRegions, _ns2__SetMDRegionsResponse* ns2__SetMDRegionsResponse);

class _ns2__ClearMDRegions { };
class _ns2__ClearMDRegionsResponse { };
int __ns2__ClearMDRegions(_ns2__ClearMDRegions* ns2__ClearMDRegions, _ns2__ClearMDRegionsResponse* ns2__ClearMDRegionsResponse);

class _ns2__GetAlarmState { };
class _ns2__GetAlarmStateResponse { };
int __ns2__GetAlarmState(_ns2__GetAlarmState* ns2__GetAlarmState, _ns2__GetAlarmStateResponse* ns2__GetAlarmStateResponse);

class _ns2__SetMDConfiguration { };
class _ns2__SetMDConfigurationResponse { };
int __ns2__SetMDConfiguration(_ns2__SetMDConfiguration* ns2__SetMDConfiguration, _ns2__SetMDConfigurationResponse* ns2__SetMDConfigurationResponse);

class _ns2__GetMDConfiguration { };
class _ns2__GetMDConfigurationResponse { };
int __ns2__GetMDConfiguration(_ns2__GetMDConfiguration* ns2__GetMDConfiguration, _ns2__GetMDConfigurationResponse* ns2__GetMDConfigurationResponse);

class _ns2__ResetMDConfiguration { };
class _ns2__ResetMDConfigurationResponse { };
int __ns2__ResetMDConfiguration(_ns2__ResetMDConfiguration* ns2__ResetMDConfiguration, _ns2__ResetMDConfigurationResponse* ns2__ResetMDConfigurationResponse);

class _ns2__GetGridSize { };
class _ns2__GetGridSizeResponse { };
int __ns2__GetGridSize(_ns2__GetGridSize* ns2__GetGridSize, _ns2__GetGridSizeResponse* ns2__GetGridSizeResponse);

class _ns2__GetMaxSensitivity { };
class _ns2__GetMaxSensitivityResponse { };
int __ns2__GetMaxSensitivity(_ns2__GetMaxSensitivity* ns2__GetMaxSensitivity, _ns2__GetMaxSensitivityResponse* ns2__GetMaxSensitivityResponse);

class _ns2__GetMaxRegions { };
class _ns2__GetMaxRegionsResponse { };
int __ns2__GetMaxRegions(_ns2__GetMaxRegions* ns2__GetMaxRegions, _ns2__GetMaxRegionsResponse* ns2__GetMaxRegionsResponse);

class _ns2__GetEnabled { };
class _ns2__GetEnabledResponse { };
int __ns2__GetEnabled(_ns2__GetEnabled* ns2__GetEnabled, _ns2__GetEnabledResponse* ns2__GetEnabledResponse);

class _ns2__SetEnabled { };
class _ns2__SetEnabledResponse { };
int __ns2__SetEnabled(_ns2__SetEnabled* ns2__SetEnabled, _ns2__SetEnabledResponse* ns2__SetEnabledResponse);


/* ---- CameraConfiguration ---- */

//gsoap ns3 service name: CameraConfiguration
//gsoap ns3 service type: CameraConfiguration
//gsoap ns3 service port: http://127.0.0.1/control/CameraConfiguration-1
//gsoap ns3 service namespace: urn:schemas-pelco-com:service:CameraConfiguration:1
//gsoap ns3 service transport: http://schemas.xmlsoap.org/soap/http
//gsoap ns3 service method-style: GetConfiguration document
//gsoap ns3 service method-encoding: GetConfiguration literal
//gsoap ns3 service method-action: GetConfiguration urn:schemas-pelco-com:service:CameraConfiguration:1#GetConfiguration
//gsoap ns3 service method-style: SetConfiguration document
//gsoap ns3 service method-encoding: SetConfiguration literal
//gsoap ns3 service method-action: SetConfiguration urn:schemas-pelco-com:service:CameraConfiguration:1#SetConfiguration
//gsoap ns3 service method-style: ResetConfiguration document
//gsoap ns3 service method-encoding: ResetConfiguration literal
//gsoap ns3 service method-action: ResetConfiguration urn:schemas-pelco-com:service:CameraConfiguration:1#ResetConfiguration

class _ns3__GetConfiguration { };
class _ns3__GetConfigurationResponse { };
int __ns3__GetConfiguration(_ns3__GetConfiguration* ns3__GetConfiguration, _ns3__GetConfigurationResponse* ns3__GetConfigurationResponse);

class _ns3__SetConfiguration { };
class _ns3__SetConfigurationResponse { };
int __ns3__SetConfiguration(_ns3__SetConfiguration* ns3__SetConfiguration, _ns3__SetConfigurationResponse* ns3__SetConfigurationResponse);

class _ns3__ResetConfiguration { };
class _ns3__ResetConfigurationResponse { };
int __ns3__ResetConfiguration(_ns3__ResetConfiguration* ns3__ResetConfiguration, _ns3__ResetConfigurationResponse* ns3__ResetConfigurationResponse);


/* ---- PelcoConfiguration ---- */

//gsoap ns4 service name: PelcoConfiguration
//gsoap ns4 service type: PelcoConfiguration
//gsoap ns4 service port: http://127.0.0.1/control/PelcoConfiguration-1
//gsoap ns4 service namespace: urn:schemas-pelco-com:service:PelcoConfiguration:1
//gsoap ns4 service transport: http://schemas.xmlsoap.org/soap/http
//gsoap ns4 service method-style: GetLocation document
//gsoap ns4 service method-encoding: GetLocation literal
//gsoap ns4 service method-action: GetLocation urn:schemas-pelco-com:service:PelcoConfiguration:1#GetLocation
//gsoap ns4 service method-style: GetConfiguration document
//gsoap ns4 service method-encoding: GetConfiguration literal
//gsoap ns4 service method-action: GetConfiguration urn:schemas-pelco-com:service:PelcoConfiguration:1#GetConfiguration
//gsoap ns4 service method-style: GetModelName document
//gsoap ns4 service method-encoding: GetModelName literal
//gsoap ns4 service method-action: GetModelName urn:schemas-pelco-com:service:PelcoConfiguration:1#GetModelName
//gsoap ns4 service method-style: GetModelNumber document
//gsoap ns4 service method-encoding: GetModelNumber literal
//gsoap ns4 service method-action: GetModelNumber urn:schemas-pelco-com:service:PelcoConfiguration:1#GetModelNumber
//gsoap ns4 service method-style: IsRegistered document
//gsoap ns4 service method-encoding: IsRegistered literal
//gsoap ns4 service method-action: IsRegistered urn:schemas-pelco-com:service:PelcoConfiguration:1#IsRegistered

class _ns4__GetLocation { };
class _ns4__GetLocationResponse { };
int __ns4__GetLocation(_ns4__GetLocation* ns4__GetLocation, _ns4__GetLocationResponse* ns4__GetLocationResponse);

class _ns4__GetConfiguration { };
class _ns4__GetConfigurationResponse { };
int __ns4__GetConfiguration(_ns4__GetConfiguration* ns4__GetConfiguration, _ns4__GetConfigurationResponse* ns4__GetConfigurationResponse);

class _ns4__GetModelName { };
class _ns4__GetModelNameResponse { };
int __ns4__GetModelName(_ns4__GetModelName* ns4__GetModelName, _ns4__GetModelNameResponse* ns4__GetModelNameResponse);

class _ns4__GetModelNumber { };
class _ns4__GetModelNumberResponse { };
int __ns4__GetModelNumber(_ns4__GetModelNumber* ns4__GetModelNumber, _ns4__GetModelNumberResponse* ns4__GetModelNumberResponse);

class _ns4__IsRegistered { };
class _ns4__IsRegisteredResponse { };
int __ns4__IsRegistered(_ns4__IsRegistered* ns4__IsRegistered, _ns4__IsRegisteredResponse* ns4__IsRegisteredResponse);


/* ---- PositioningControl ---- */

//gsoap ns5 service name: PositioningControl
//gsoap ns5 service type: PositioningControl
//gsoap ns5 service port: http://127.0.0.1/control/PositioningControl-1
//gsoap ns5 service namespace: urn:schemas-pelco-com:service:PositioningControl:1
//gsoap ns5 service transport: http://schemas.xmlsoap.org/soap/http
//gsoap ns5 service method-style: EnableSpeedProfile document
//gsoap ns5 service method-encoding: EnableSpeedProfile literal
//gsoap ns5 service method-action: EnableSpeedProfile urn:schemas-pelco-com:service:PositioningControl:1#EnableSpeedProfile
//gsoap ns5 service method-style: RestoreDefaultSpeedProfile document
//gsoap ns5 service method-encoding: RestoreDefaultSpeedProfile literal
//gsoap ns5 service method-action: RestoreDefaultSpeedProfile urn:schemas-pelco-com:service:PositioningControl:1#RestoreDefaultSpeedProfile
//gsoap ns5 service method-style: RestoreDefaultPositionLimits document
//gsoap ns5 service method-encoding: RestoreDefaultPositionLimits literal
//gsoap ns5 service method-action: RestoreDefaultPositionLimits urn:schemas-pelco-com:service:PositioningControl:1#RestoreDefaultPositionLimits
//gsoap ns5 service method-style: GetSpeedProfile document
//gsoap ns5 service method-encoding: GetSpeedProfile literal
//gsoap ns5 service method-action: GetSpeedProfile urn:schemas-pelco-com:service:PositioningControl:1#GetSpeedProfile
//gsoap ns5 service method-style: GetAllSpeedProfiles document
//gsoap ns5 service method-encoding: GetAllSpeedProfiles literal
//gsoap ns5 service method-action: GetAllSpeedProfiles urn:schemas-pelco-com:service:PositioningControl:1#GetAllSpeedProfiles
//gsoap ns5 service method-style: GetEnabledSpeedProfile document
//gsoap ns5 service method-encoding: GetEnabledSpeedProfile literal
//gsoap ns5 service method-action: GetEnabledSpeedProfile urn:schemas-pelco-com:service:PositioningControl:1#GetEnabledSpeedProfile
//gsoap ns5 service method-style: GetAzimuthZero document
//gsoap ns5 service method-encoding: GetAzimuthZero literal
//gsoap ns5 service method-action: GetAzimuthZero urn:schemas-pelco-com:service:PositioningControl:1#GetAzimuthZero
//gsoap ns5 service method-style: GetPosition document
//gsoap ns5 service method-encoding: GetPosition literal
//gsoap ns5 service method-action: GetPosition urn:schemas-pelco-com:service:PositioningControl:1#GetPosition
//gsoap ns5 service method-style: GetPositionEventInterval document
//gsoap ns5 service method-encoding: GetPositionEventInterval literal
//gsoap ns5 service method-action: GetPositionEventInterval urn:schemas-pelco-com:service:PositioningControl:1#GetPositionEventInterval
//gsoap ns5 service method-style: GetPositionLimits document
//gsoap ns5 service method-encoding: GetPositionLimits literal
//gsoap ns5 service method-action: GetPositionLimits urn:schemas-pelco-com:service:PositioningControl:1#GetPositionLimits
//gsoap ns5 service method-style: GetVelocity document
//gsoap ns5 service method-encoding: GetVelocity literal
//gsoap ns5 service method-action: GetVelocity urn:schemas-pelco-com:service:PositioningControl:1#GetVelocity
//gsoap ns5 service method-style: GetVelocityLimits document
//gsoap ns5 service method-encoding: GetVelocityLimits literal
//gsoap ns5 service method-action: GetVelocityLimits urn:schemas-pelco-com:service:PositioningControl:1#GetVelocityLimits
//gsoap ns5 service method-style: GetVelocityURL document
//gsoap ns5 service method-encoding: GetVelocityURL literal
//gsoap ns5 service method-action: GetVelocityURL urn:schemas-pelco-com:service:PositioningControl:1#GetVelocityURL
//gsoap ns5 service method-style: InitializePosition document
//gsoap ns5 service method-encoding: InitializePosition literal
//gsoap ns5 service method-action: InitializePosition urn:schemas-pelco-com:service:PositioningControl:1#InitializePosition
//gsoap ns5 service method-style: SetAzimuthZero document
//gsoap ns5 service method-encoding: SetAzimuthZero literal
//gsoap ns5 service method-action: SetAzimuthZero urn:schemas-pelco-com:service:PositioningControl:1#SetAzimuthZero
//gsoap ns5 service method-style: SetPosition document
//gsoap ns5 service method-encoding: SetPosition literal
//gsoap ns5 service method-action: SetPosition urn:schemas-pelco-com:service:PositioningControl:1#SetPosition
//gsoap ns5 service method-style: SetPositionEventInterval document
//gsoap ns5 service method-encoding: SetPositionEventInterval literal
//gsoap ns5 service method-action: SetPositionEventInterval urn:schemas-pelco-com:service:PositioningControl:1#SetPositionEventInterval
//gsoap ns5 service method-style: SetVelocity document
//gsoap ns5 service method-encoding: SetVelocity literal
//gsoap ns5 service method-action: SetVelocity urn:schemas-pelco-com:service:PositioningControl:1#SetVelocity
//gsoap ns5 service method-style: ViewObject document
//gsoap ns5 service method-encoding: ViewObject literal
//gsoap ns5 service method-action: ViewObject urn:schemas-pelco-com:service:PositioningControl:1#ViewObject

class ns5__Xyz {
  public:
    int* x 0;
    int* y 0;
    int* z 0;
};

class ns5__Velocity {
  public:
    ns5__Xyz* translation 0;
    ns5__Xyz* rotation 0;
};

class _ns5__EnableSpeedProfile { };
class _ns5__EnableSpeedProfileResponse { };
int __ns5__EnableSpeedProfile(_ns5__EnableSpeedProfile* ns5__EnableSpeedProfile, _ns5__EnableSpeedProfileResponse* ns5__EnableSpeedProfileResponse);

class _ns5__RestoreDefaultSpeedProfile { };
class _ns5__RestoreDefaultSpeedProfileResponse { };
int __ns5__RestoreDefaultSpeedProfile(_ns5__RestoreDefaultSpeedProfile* ns5__RestoreDefaultSpeedProfile, _ns5__RestoreDefaultSpeedProfileResponse* ns5__RestoreDefaultSpeedProfileResponse);

class _ns5__RestoreDefaultPositionLimits { };
class _ns5__RestoreDefaultPositionLimitsResponse { };
int __ns5__RestoreDefaultPositionLimits(_ns5__RestoreDefaultPositionLimits* ns5__RestoreDefaultPositionLimits, _ns5__RestoreDefaultPositionLimitsResponse* ns5__RestoreDefaultPositionLimitsResponse);

class _ns5__GetSpeedProfile { };
class _ns5__GetSpeedProfileResponse { };
int __ns5__GetSpeedProfile(_ns5__GetSpeedProfile* ns5__GetSpeedProfile, _ns5__GetSpeedProfileResponse* ns5__GetSpeedProfileResponse);

class _ns5__GetAllSpeedProfiles { };
class _ns5__GetAllSpeedProfilesResponse { };
int __ns5__GetAllSpeedProfiles(_ns5__GetAllSpeedProfiles* ns5__GetAllSpeedProfiles, _ns5__GetAllSpeedProfilesResponse* ns5__GetAllSpeedProfilesResponse);

class _ns5__GetEnabledSpeedProfile { };
class _ns5__GetEnabledSpeedProfileResponse { };
int __ns5__GetEnabledSpeedProfile(_ns5__GetEnabledSpeedProfile* ns5__GetEnabledSpeedProfile, _ns5__GetEnabledSpeedProfileResponse* ns5__GetEnabledSpeedProfileResponse);

class _ns5__GetAzimuthZero { };
class _ns5__GetAzimuthZeroResponse { };
int __ns5__GetAzimuthZero(_ns5__GetAzimuthZero* ns5__GetAzimuthZero, _ns5__GetAzimuthZeroResponse* ns5__GetAzimuthZeroResponse);

class _ns5__GetPosition { };
class _ns5__GetPositionResponse { };
int __ns5__GetPosition(_ns5__GetPosition* ns5__GetPosition, _ns5__GetPositionResponse* ns5__GetPositionResponse);

class _ns5__GetPositionEventInterval { };
class _ns5__GetPositionEventIntervalResponse { };
int __ns5__GetPositionEventInterval(_ns5__GetPositionEventInterval* ns5__GetPositionEventInterval, _ns5__GetPositionEventIntervalResponse* ns5__GetPositionEventIntervalResponse);

class _ns5__GetPositionLimits { };
class _ns5__GetPositionLimitsResponse { };
int __ns5__GetPositionLimits(_ns5__GetPositionLimits* ns5__GetPositionLimits, _ns5__GetPositionLimitsResponse* ns5__GetPositionLimitsResponse);

class _ns5__GetVelocity { };
class _ns5__GetVelocityResponse { };
int __ns5__GetVelocity(_ns5__GetVelocity* ns5__GetVelocity, _ns5__GetVelocityResponse* ns5__GetVelocityResponse);

class _ns5__GetVelocityLimits { };
class _ns5__GetVelocityLimitsResponse { };
int __ns5__GetVelocityLimits(_ns5__GetVelocityLimits* ns5__GetVelocityLimits, _ns5__GetVelocityLimitsResponse* ns5__GetVelocityLimitsResponse);

class _ns5__GetVelocityURL { };
class _ns5__GetVelocityURLResponse { };
int __ns5__GetVelocityURL(_ns5__GetVelocityURL* ns5__GetVelocityURL, _ns5__GetVelocityURLResponse* ns5__GetVelocityURLResponse);

class _ns5__InitializePosition { };
class _ns5__InitializePositionResponse { };
int __ns5__InitializePosition(_ns5__InitializePosition* ns5__InitializePosition, _ns5__InitializePositionResponse* ns5__InitializePositionResponse);

class _ns5__SetAzimuthZero { };
class _ns5__SetAzimuthZeroResponse { };
int __ns5__SetAzimuthZero(_ns5__SetAzimuthZero* ns5__SetAzimuthZero, _ns5__SetAzimuthZeroResponse* ns5__SetAzimuthZeroResponse);

class _ns5__SetPosition { };
class _ns5__SetPositionResponse { };
int __ns5__SetPosition(_ns5__SetPosition* ns5__SetPosition, _ns5__SetPositionResponse* ns5__SetPositionResponse);

class _ns5__SetPositionEventInterval { };
class _ns5__SetPositionEventIntervalResponse { };
int __ns5__SetPositionEventInterval(_ns5__SetPositionEventInterval* ns5__SetPositionEventInterval, _ns5__SetPositionEventIntervalResponse* ns5__SetPositionEventIntervalResponse);

class _ns5__SetVelocity {
  public:
    ns5__Velocity* velocity 1;
};

class _ns5__SetVelocityResponse {
  public:
};

int __ns5__SetVelocity(_ns5__SetVelocity* ns5__SetVelocity, _ns5__SetVelocityResponse* ns5__SetVelocityResponse);

class _ns5__ViewObject { };
class _ns5__ViewObjectResponse { };
int __ns5__ViewObject(_ns5__ViewObject* ns5__ViewObject, _ns5__ViewObjectResponse* ns5__ViewObjectResponse);


/* ---- LensControl ---- */

//gsoap ns7 service name: LensControl
//gsoap ns7 service type: LensControl
//gsoap ns7 service port: http://127.0.0.1/control/LensControl-1
//gsoap ns7 service namespace: urn:schemas-pelco-com:service:LensControl:1
//gsoap ns7 service transport: http://schemas.xmlsoap.org/soap/http
//gsoap ns7 service method-style: AutoFocus document
//gsoap ns7 service method-encoding: AutoFocus literal
//gsoap ns7 service method-action: AutoFocus urn:schemas-pelco-com:service:LensControl:1#AutoFocus
//gsoap ns7 service method-style: AutoIris document
//gsoap ns7 service method-encoding: AutoIris literal
//gsoap ns7 service method-action: AutoIris urn:schemas-pelco-com:service:LensControl:1#AutoIris
//gsoap ns7 service method-style: Focus document
//gsoap ns7 service method-encoding: Focus literal
//gsoap ns7 service method-action: Focus urn:schemas-pelco-com:service:LensControl:1#Focus
//gsoap ns7 service method-style: GetMag document
//gsoap ns7 service method-encoding: GetMag literal
//gsoap ns7 service method-action: GetMag urn:schemas-pelco-com:service:LensControl:1#GetMag
//gsoap ns7 service method-style: GetMaxAOV document
//gsoap ns7 service method-encoding: GetMaxAOV literal
//gsoap ns7 service method-action: GetMaxAOV urn:schemas-pelco-com:service:LensControl:1#GetMaxAOV
//gsoap ns7 service method-style: GetMaxMag document
//gsoap ns7 service method-encoding: GetMaxMag literal
//gsoap ns7 service method-action: GetMaxMag urn:schemas-pelco-com:service:LensControl:1#GetMaxMag
//gsoap ns7 service method-style: GetMaxDigitalMag document
//gsoap ns7 service method-encoding: GetMaxDigitalMag literal
//gsoap ns7 service method-action: GetMaxDigitalMag urn:schemas-pelco-com:service:LensControl:1#GetMaxDigitalMag
//gsoap ns7 service method-style: GetMaxOpticalMag document
//gsoap ns7 service method-encoding: GetMaxOpticalMag literal
//gsoap ns7 service method-action: GetMaxOpticalMag urn:schemas-pelco-com:service:LensControl:1#GetMaxOpticalMag
//gsoap ns7 service method-style: Iris document
//gsoap ns7 service method-encoding: Iris literal
//gsoap ns7 service method-action: Iris urn:schemas-pelco-com:service:LensControl:1#Iris
//gsoap ns7 service method-style: SetMag document
//gsoap ns7 service method-encoding: SetMag literal
//gsoap ns7 service method-action: SetMag urn:schemas-pelco-com:service:LensControl:1#SetMag
//gsoap ns7 service method-style: Stop document
//gsoap ns7 service method-encoding: Stop literal
//gsoap ns7 service method-action: Stop urn:schemas-pelco-com:service:LensControl:1#Stop
//gsoap ns7 service method-style: Zoom document
//gsoap ns7 service method-encoding: Zoom literal
//gsoap ns7 service method-action: Zoom urn:schemas-pelco-com:service:LensControl:1#Zoom

class _ns7__AutoFocus { };
class _ns7__AutoFocusResponse { };
int __ns7__AutoFocus(_ns7__AutoFocus* ns7__AutoFocus, _ns7__AutoFocusResponse* ns7__AutoFocusResponse);

class _ns7__AutoIris { };
class _ns7__AutoIrisResponse { };
int __ns7__AutoIris(_ns7__AutoIris* ns7__AutoIris, _ns7__AutoIrisResponse* ns7__AutoIrisResponse);

class _ns7__Focus {
  public:
    unsigned int nearFar 1;
};

class _ns7__FocusResponse {
  public:
};

int __ns7__Focus(_ns7__Focus* ns7__Focus, _ns7__FocusResponse* ns7__FocusResponse);

class _ns7__GetMag { };
class _ns7__GetMagResponse { };
int __ns7__GetMag(_ns7__GetMag* ns7__GetMag, _ns7__GetMagResponse* ns7__GetMagResponse);

class _ns7__GetMaxAOV { };
class _ns7__GetMaxAOVResponse { };
int __ns7__GetMaxAOV(_ns7__GetMaxAOV* ns7__GetMaxAOV, _ns7__GetMaxAOVResponse* ns7__GetMaxAOVResponse);

class _ns7__GetMaxMag { };
class _ns7__GetMaxMagResponse { };
int __ns7__GetMaxMag(_ns7__GetMaxMag* ns7__GetMaxMag, _ns7__GetMaxMagResponse* ns7__GetMaxMagResponse);

class _ns7__GetMaxDigitalMag { };
class _ns7__GetMaxDigitalMagResponse { };
int __ns7__GetMaxDigitalMag(_ns7__GetMaxDigitalMag* ns7__GetMaxDigitalMag, _ns7__GetMaxDigitalMagResponse* ns7__GetMaxDigitalMagResponse);

class _ns7__GetMaxOpticalMag { };
class _ns7__GetMaxOpticalMagResponse { };
int __ns7__GetMaxOpticalMag(_ns7__GetMaxOpticalMag* ns7__GetMaxOpticalMag, _ns7__GetMaxOpticalMagResponse* ns7__GetMaxOpticalMagResponse);

class _ns7__Iris { };
class _ns7__IrisResponse { };
int __ns7__Iris(_ns7__Iris* ns7__Iris, _ns7__IrisResponse* ns7__IrisResponse);

class _ns7__SetMag { };
class _ns7__SetMagResponse { };
int __ns7__SetMag(_ns7__SetMag* ns7__SetMag, _ns7__SetMagResponse* ns7__SetMagResponse);

class _ns7__Stop { };
class _ns7__StopResponse { };
int __ns7__Stop(_ns7__Stop* ns7__Stop, _ns7__StopResponse* ns7__StopResponse);

class _ns7__Zoom {
  public:
    unsigned int inOut 1;
};

class _ns7__ZoomResponse {
  public:
};

int __ns7__Zoom(_ns7__Zoom* ns7__Zoom, _ns7__ZoomResponse* ns7__ZoomResponse);


/* ---- ScriptControl ---- */

//gsoap ns8 service name: ScriptControl
//gsoap ns8 service type: ScriptControl
//gsoap ns8 service port: http://127.0.0.1/control/ScriptControl-1
//gsoap ns8 service namespace: urn:schemas-pelco-com:service:ScriptControl:1
//gsoap ns8 service transport: http://schemas.xmlsoap.org/soap/http
//gsoap ns8 service method-style: BeginScript document
//gsoap ns8 service method-encoding: BeginScript literal
//gsoap ns8 service method-action: BeginScript urn:schemas-pelco-com:service:ScriptControl:1#BeginScript
//gsoap ns8 service method-style: EndScript document
//gsoap ns8 service method-encoding: EndScript literal
//gsoap ns8 service method-action: EndScript urn:schemas-pelco-com:service:ScriptControl:1#EndScript
//gsoap ns8 service method-style: CancelScript document
//gsoap ns8 service method-encoding: CancelScript literal
//gsoap ns8 service method-action: CancelScript urn:schemas-pelco-com:service:ScriptControl:1#CancelScript
//gsoap ns8 service method-style: DeleteScript document
//gsoap ns8 service method-encoding: DeleteScript literal
//gsoap ns8 service method-action: DeleteScript urn:schemas-pelco-com:service:ScriptControl:1#DeleteScript
//gsoap ns8 service method-style: QueryScripts document
//gsoap ns8 service method-encoding: QueryScripts literal
//gsoap ns8 service method-action: QueryScripts urn:schemas-pelco-com:service:ScriptControl:1#QueryScripts
//gsoap ns8 service method-style: ExecuteScript document
//gsoap ns8 service method-encoding: ExecuteScript literal
//gsoap ns8 service method-action: ExecuteScript urn:schemas-pelco-com:service:ScriptControl:1#ExecuteScript
//gsoap ns8 service method-style: HaltScript document
//gsoap ns8 service method-encoding: HaltScript literal
//gsoap ns8 service method-action: HaltScript urn:schemas-pelco-com:service:ScriptControl:1#HaltScript

class ns8__ScriptQuery {
  public:
    std::string* name 0;
    std::string* description 0;
    int* id 0;
    int* owner 0;
    bool* executing 0;
    std::string* queryId 0;
    int* nextEntry 0;
    int* maxEntries 0;
};

// A query id the camera may mark with how long it keeps the query open.
class _ns8__ScriptList_queryId {
  public:
    std::string __item;
    @int* timeout 0;
};

class ns8__Pids {
  public:
    std::vector<std::string> pid 0;
};

class ns8__Script {
  public:
    std::string name 1;
    std::string* description 0;
    int id 1;
    std::string owner 1;
    ns8__Pids* pids 0;
};

class ns8__Scripts {
  public:
    std::vector<ns8__Script*> script 0;
};

class ns8__ScriptList {
  public:
    ns8__Scripts* scripts 0;
    _ns8__ScriptList_queryId* queryId 0;
    int* nextEntry 0;
    int* maxEntries 0;
    int* maxPresets 0;
    int* maxPatterns 0;
    int* totalEntries 0;
    std::string* resultURI 0;
};

class _ns8__BeginScript { };
class _ns8__BeginScriptResponse { };
int __ns8__BeginScript(_ns8__BeginScript* ns8__BeginScript, _ns8__BeginScriptResponse* ns8__BeginScriptResponse);

class _ns8__EndScript { };
class _ns8__EndScriptResponse { };
int __ns8__EndScript(_ns8__EndScript* ns8__EndScript, _ns8__EndScriptResponse* ns8__EndScriptResponse);

class _ns8__CancelScript { };
class _ns8__CancelScriptResponse { };
int __ns8__CancelScript(_ns8__CancelScript* ns8__CancelScript, _ns8__CancelScriptResponse* ns8__CancelScriptResponse);

class _ns8__DeleteScript { };
class _ns8__DeleteScriptResponse { };
int __ns8__DeleteScript(_ns8__DeleteScript* ns8__DeleteScript, _ns8__DeleteScriptResponse* ns8__DeleteScriptResponse);

class _ns8__QueryScripts {
  public:
    ns8__ScriptQuery* scriptQuery 1;
};

class _ns8__QueryScriptsResponse {
  public:
    ns8__ScriptList* scriptList 1;
};

int __ns8__QueryScripts(_ns8__QueryScripts* ns8__QueryScripts, _ns8__QueryScriptsResponse* ns8__QueryScriptsResponse);

class _ns8__ExecuteScript {
  public:
    std::string scriptName 1;
};

class _ns8__ExecuteScriptResponse {
  public:
    int pid 1;
};

int __ns8__ExecuteScript(_ns8__ExecuteScript* ns8__ExecuteScript, _ns8__ExecuteScriptResponse* ns8__ExecuteScriptResponse);

class _ns8__HaltScript { };
class _ns8__HaltScriptResponse { };
int __ns8__HaltScript(_ns8__HaltScript* ns8__HaltScript, _ns8__HaltScriptResponse* ns8__HaltScriptResponse);

