// Empty on purpose: soapcpp2 turns it into the global SOAP Header and Fault
// serializers that libgsoap++ calls by plain name, which the server's own
// generation (in C++ namespace camsim_soap) does not define globally.
