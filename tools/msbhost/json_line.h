// One JSON object built field by field, for the runner's last stdout line and
// its frame log.
#pragma once

#include <string>

class JsonLine {
public:
    JsonLine& add(const char* key, long long value);
    JsonLine& add(const char* key, double value);
    JsonLine& add(const char* key, bool value);
    JsonLine& add(const char* key, const std::string& value);
    JsonLine& add(const char* key, const char* value) { return add(key, std::string(value)); }
    JsonLine& add(const char* key, int value) { return add(key, static_cast<long long>(value)); }
    JsonLine& add(const char* key, unsigned long long value);
    // value is already JSON (an object or an array).
    JsonLine& add_raw(const char* key, const std::string& value);
    std::string str() const { return "{" + body_ + "}"; }

    static std::string quote(const std::string& text);

private:
    void key(const char* name);
    std::string body_;
};
