// Reading a request envelope and writing the camera's answers, by hand: the
// element names and namespaces here are typed out from the camera's
// interface, so a client that renames or moves an element is refused.
#pragma once

#include <pugixml.hpp>

#include <string>

#include "tools/camsim/soap/soap_call.h"

namespace camsim {

// Parses body into doc and finds the request element: the first element of
// a SOAP 1.1 Body. On failure says why in error and returns an empty node.
pugi::xml_node request_element(pugi::xml_document& doc, const std::string& body, std::string& error);

// The namespace a node's name is in, resolved through the xmlns attributes
// of the node and its ancestors; and the name without its prefix.
std::string namespace_of(pugi::xml_node node);
std::string local_name(pugi::xml_node node);

// Checks that every element below request is unqualified and one that its
// parent may hold; false with the offending element in error.
bool children_as_declared(pugi::xml_node request, std::string& error);

// Strict readers of a child's text; false when the child is absent or its
// text is not the type's lexical form.
bool child_int(pugi::xml_node parent, const char* name, long long min, long long max, long long& out);
bool child_bool(pugi::xml_node parent, const char* name, bool& out);
// True when the child is there and not xsi:nil.
bool has_child(pugi::xml_node parent, const char* name);

std::string xml_escaped(const std::string& text);
// <name>text</name>, text as given (escape it first where it is data).
std::string xml_element(const char* name, const std::string& text);

// An answer: the envelope with the service's namespace and the response element.
SoapAnswer soap_response(const char* prefix, const char* space, const std::string& response_element);
// A SOAP Fault (HTTP 500); code is "Client" (a refusal, logged) or "Server".
SoapAnswer soap_fault(const char* code, const std::string& text);

}  // namespace camsim
