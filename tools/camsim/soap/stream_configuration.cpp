// StreamConfiguration: the camera answers its current settings per stream and
// saves whole settings lists, which later queries then return.
#include <cstdio>

#include "camsim_soapH.h"
#include "tools/camsim/soap/soap_call.h"

using namespace camsim_soap;

namespace {

template <class T>
T* soap_value(struct soap* soap, T value) {
    T* p = static_cast<T*>(soap_malloc(soap, sizeof(T)));
    if (p) *p = value;
    return p;
}

std::string* soap_text(struct soap* soap, const std::string& text) {
    std::string* p = soap_new_std__string(soap);
    if (p) *p = text;
    return p;
}

ns1__Setting* to_soap(struct soap* soap, const camsim::StreamSetting& s) {
    using Kind = camsim::StreamSetting::Kind;
    ns1__Setting* out = soap_new_ns1__Setting(soap);
    out->name = s.name;
    switch (s.kind) {
    case Kind::None: break;
    case Kind::String: out->stringValue = soap_text(soap, s.text); break;
    case Kind::Decimal: out->decimalValue = soap_text(soap, s.text); break;
    case Kind::Int: out->intValue = soap_value(soap, s.number); break;
    case Kind::Bool: out->booleanValue = soap_value(soap, s.flag); break;
    case Kind::Resolution:
        out->resolutionValue = soap_new_ns1__Resolution(soap);
        out->resolutionValue->width = s.width;
        out->resolutionValue->height = s.height;
        break;
    }
    return out;
}

// The value member a driver filled decides the kind; the first one present wins.
camsim::StreamSetting from_soap(const ns1__Setting& s) {
    using Kind = camsim::StreamSetting::Kind;
    camsim::StreamSetting out;
    out.name = s.name;
    if (s.stringValue) {
        out.kind = Kind::String;
        out.text = *s.stringValue;
    } else if (s.decimalValue) {
        out.kind = Kind::Decimal;
        out.text = *s.decimalValue;
    } else if (s.intValue) {
        out.kind = Kind::Int;
        out.number = *s.intValue;
    } else if (s.booleanValue) {
        out.kind = Kind::Bool;
        out.flag = *s.booleanValue;
    } else if (s.resolutionValue) {
        out.kind = Kind::Resolution;
        out.width = s.resolutionValue->width;
        out.height = s.resolutionValue->height;
    }
    return out;
}

ns1__SettingOptions* to_soap(struct soap* soap, const camsim::IntRangeOption& o) {
    ns1__SettingOptions* out = soap_new_ns1__SettingOptions(soap);
    out->name = o.name;
    if (o.has_range) {
        out->intRange = soap_new_ns1__IntRange(soap);
        out->intRange->minValue = o.min_value;
        out->intRange->maxValue = o.max_value;
    }
    return out;
}

void add_filler_settings(struct soap* soap, ns1__QueryResult& result, int count) {
    for (int i = 0; i < count; ++i) {
        ns1__Setting* s = soap_new_ns1__Setting(soap);
        char name[32];
        std::snprintf(name, sizeof name, "vendorExtra%d", i);
        s->name = name;
        s->stringValue = soap_text(soap, "x");
        result.setting.push_back(s);
    }
}

}  // namespace

int camsim_soap::__ns1__GetCurrentConfiguration(struct soap* soap, _ns1__GetCurrentConfiguration* request,
                                                _ns1__GetCurrentConfigurationResponse* response) {
    camsim::SoapCall& call = camsim::soap_call_of(soap);
    if (call.hits("soap-fault")) return soap_receiver_fault(soap, "simulated fault", "GetCurrentConfiguration");
    int id = (request && request->stream) ? request->stream->id : 0;
    auto* result = soap_new_ns1__QueryResult(soap);
    if (id == 0) add_filler_settings(soap, *result, call.faults->many_settings());
    for (const auto& s : call.state->stream(id)) result->setting.push_back(to_soap(soap, s));
    for (const auto& o : call.state->options()) result->settingOptions.push_back(to_soap(soap, o));
    response->result = result;
    return SOAP_OK;
}

int camsim_soap::__ns1__SaveAllSettings(struct soap* soap, _ns1__SaveAllSettings* request,
                                        _ns1__SaveAllSettingsResponse*) {
    camsim::SoapCall& call = camsim::soap_call_of(soap);
    if (call.hits("soap-fault")) return soap_receiver_fault(soap, "simulated fault", "SaveAllSettings");
    if (!request || !request->streamSettingsList) return soap_sender_fault(soap, "no settings list", nullptr);
    if (call.hits("ignore-save")) return SOAP_OK;
    for (const ns1__StreamIDSettings* entry : request->streamSettingsList->streamIDSettings) {
        if (!entry || !entry->stream || !entry->settings) continue;
        std::vector<camsim::StreamSetting> settings;
        for (const ns1__Setting* s : entry->settings->setting) {
            if (s) settings.push_back(from_soap(*s));
        }
        call.state->save_stream(entry->stream->id, settings);
    }
    return SOAP_OK;
}
