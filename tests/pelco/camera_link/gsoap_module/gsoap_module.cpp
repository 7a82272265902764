// A minimal gSOAP module, built twice under two names: its header reader
// notes which module it belongs to, and module_run has the runtime read a
// header and make a context, so it answers whose callback and whose namespace
// table the runtime used.
#include <cstdio>

#include "stdsoap2.h"

namespace {
const char* g_ran = "";
// Where the runtime writes the fault it sends.
const char* g_code = nullptr;
const char* g_subcode = nullptr;
const char* g_string = nullptr;
const char* g_detail = nullptr;
}  // namespace

SOAP_NMAC struct Namespace namespaces[] = {{"SOAP-ENV", "http://schemas.xmlsoap.org/soap/envelope/", nullptr, nullptr},
                                           {"module", "urn:test:" MODULE_NAME, nullptr, nullptr},
                                           {nullptr, nullptr, nullptr, nullptr}};

int soap_getheader(soap*) {
    g_ran = MODULE_NAME;
    return SOAP_OK;
}
int soap_putheader(soap*) { return SOAP_OK; }
void soap_serializeheader(soap*) {}
int soap_getfault(soap*) { return SOAP_OK; }
int soap_putfault(soap*) { return SOAP_OK; }
void soap_serializefault(soap*) {}
const char** soap_faultcode(soap*) { return &g_code; }
const char** soap_faultsubcode(soap*) { return &g_subcode; }
const char* soap_fault_subcode(soap*) { return g_subcode; }
const char** soap_faultstring(soap*) { return &g_string; }
const char* soap_fault_string(soap*) { return g_string; }
const char** soap_faultdetail(soap*) { return &g_detail; }
const char* soap_fault_detail(soap*) { return g_detail; }

// The shared runtime's XML DOM reaches the generated element serializers by
// name as well; this module has none.
extern "C" {
void soap_markelement(soap*, const void*, int) {}
void* soap_getelement(soap*, const char*, int*) { return nullptr; }
int soap_putelement(soap*, const void*, const char*, int, int) { return SOAP_OK; }
void* soap_dupelement(soap*, const void*, int) { return nullptr; }
void soap_delelement(const void*, int) {}
}

// What the runtime made of this module: whose header reader it called, and
// whose namespace table it installed in a new context.
extern "C" __attribute__((visibility("default"))) const char* module_run(char* table, int size) {
    g_ran = "";
    soap* s = soap_new();
    snprintf(table, static_cast<size_t>(size), "%s", s->namespaces ? s->namespaces[1].ns : "");
    soap_recv_header(s);
    soap_destroy(s);
    soap_end(s);
    soap_free(s);
    return g_ran;
}
