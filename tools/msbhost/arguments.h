// The runner's command line: global options, a command word, then the
// command's own "--name value" options and "--flag" switches.
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

class Arguments {
public:
    // Splits argv[first..argc) into options; flags lists the names that take
    // no value. False with the reason in error on a malformed line.
    bool parse(int argc, char** argv, int first, const std::set<std::string>& flags, std::string& error);

    bool has(const std::string& name) const { return values_.count(name) != 0; }
    std::string text(const std::string& name, const std::string& fallback = "") const;
    // A decimal integer in [low, high]; false with the reason in error when
    // missing (and no fallback given), malformed or out of range.
    bool number(const std::string& name, long low, long high, long& out, std::string& error) const;
    bool number(const std::string& name, long low, long high, long fallback, long& out, std::string& error) const;
    // Names given that the command does not know; empty when all are known.
    std::string unknown(const std::set<std::string>& known) const;

private:
    std::map<std::string, std::string> values_;
};
