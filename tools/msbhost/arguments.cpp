#include "tools/msbhost/arguments.h"

#include <cerrno>
#include <cstdlib>

bool Arguments::parse(int argc, char** argv, int first, const std::set<std::string>& flags, std::string& error) {
    for (int i = first; i < argc; ++i) {
        std::string word = argv[i];
        if (word.size() < 3 || word.compare(0, 2, "--") != 0) {
            error = "unexpected argument '" + word + "'";
            return false;
        }
        std::string name = word.substr(2);
        if (flags.count(name)) {
            values_[name] = "";
            continue;
        }
        if (i + 1 >= argc) {
            error = "option " + word + " needs a value";
            return false;
        }
        values_[name] = argv[++i];
    }
    return true;
}

std::string Arguments::text(const std::string& name, const std::string& fallback) const {
    auto it = values_.find(name);
    return it == values_.end() ? fallback : it->second;
}

bool Arguments::number(const std::string& name, long low, long high, long& out, std::string& error) const {
    if (!has(name)) {
        error = "missing --" + name;
        return false;
    }
    const std::string& t = values_.at(name);
    char* end = nullptr;
    errno = 0;
    long v = std::strtol(t.c_str(), &end, 10);
    if (t.empty() || errno != 0 || *end != '\0' || v < low || v > high) {
        error = "--" + name + " must be a number from " + std::to_string(low) + " to " + std::to_string(high) +
                ", not '" + t + "'";
        return false;
    }
    out = v;
    return true;
}

bool Arguments::number(const std::string& name, long low, long high, long fallback, long& out,
                       std::string& error) const {
    if (!has(name)) {
        out = fallback;
        return true;
    }
    return number(name, low, high, out, error);
}

std::string Arguments::unknown(const std::set<std::string>& known) const {
    for (const auto& [name, value] : values_)
        if (!known.count(name)) return "--" + name;
    return "";
}
