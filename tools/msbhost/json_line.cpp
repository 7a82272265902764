/*
 * Builds the inside of a JSON object as one string. Each add writes the key first and then the
 * value, and returns the object so that calls can be chained. The braces are put on only when the
 * text is asked for, so fields can still be added after that.
 */
#include "tools/msbhost/json_line.h"

#include <cmath>
#include <cstdio>

void JsonLine::key(const char* name) {
    // An empty body means this is the first field, which takes no comma before it.
    if (!body_.empty()) body_ += ",";
    body_ += quote(name) + ":";
}

JsonLine& JsonLine::add(const char* name, long long value) {
    key(name);
    body_ += std::to_string(value);
    return *this;
}

JsonLine& JsonLine::add(const char* name, unsigned long long value) {
    key(name);
    body_ += std::to_string(value);
    return *this;
}

JsonLine& JsonLine::add(const char* name, double value) {
    key(name);
    char text[32];
    // JSON has no NaN or infinity, so those become 0.000.
    std::snprintf(text, sizeof text, "%.3f", std::isfinite(value) ? value : 0.0);
    body_ += text;
    return *this;
}

JsonLine& JsonLine::add(const char* name, bool value) {
    key(name);
    body_ += value ? "true" : "false";
    return *this;
}

JsonLine& JsonLine::add(const char* name, const std::string& value) {
    key(name);
    body_ += quote(value);
    return *this;
}

JsonLine& JsonLine::add_raw(const char* name, const std::string& value) {
    key(name);
    body_ += value;
    return *this;
}

std::string JsonLine::quote(const std::string& text) {
    std::string out = "\"";
    // Read as unsigned, so that UTF-8 bytes from 0x80 up are not taken for negative control
    // characters and pass through unchanged.
    for (unsigned char c : text) {
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default:
                if (c < 0x20) {
                    char escaped[8];
                    std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
                    out += escaped;
                } else {
                    out += static_cast<char>(c);
                }
        }
    }
    return out + "\"";
}
