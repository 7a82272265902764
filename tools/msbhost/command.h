// What every runner command gets, and how it ends: human lines on stderr,
// one JSON object as the last stdout line, and the process exit code.
#pragma once

#include <set>
#include <string>

#include "host/channel_limit.h"
#include "pelco/camera_model.h"
#include "tools/msbhost/arguments.h"
#include "tools/msbhost/driver_library.h"
#include "tools/msbhost/json_line.h"

constexpr int EXIT_OK = 0;
constexpr int EXIT_FAILED = 1;  // the command ran and the driver or camera said no
constexpr int EXIT_USAGE = 2;   // the command line was wrong

struct CommandContext {
    const DriverExports& driver;
    const Arguments& args;
};

struct Command {
    const char* name;
    std::set<std::string> options;  // every option the command takes
    std::set<std::string> flags;    // those of them without a value
    int (*run)(CommandContext&);
    const char* usage;
};

// The table of commands, in the order the usage text lists them.
const Command* find_command(const std::string& name);
std::string commands_usage();

// Sends the runner's own output to the process's stdout as it was, and
// file descriptor 1 to stderr from then on. False when that failed.
bool keep_stdout_for_answers();
// Prints text (and a line feed) where the runner's answers go.
void print_answer_text(const std::string& text);
// Prints the JSON line and answers code.
int finish(const JsonLine& line, int code);
// Prints the reason on stderr and {"error": reason} on stdout; answers code.
int fail(const std::string& reason, int code);

int command_models(CommandContext& c);
int command_test(CommandContext& c);
int command_record(CommandContext& c);
int command_ptz(CommandContext& c);
int command_presets(CommandContext& c);
int command_control(CommandContext& c);
int command_load(CommandContext& c);
int command_demo(CommandContext& c);
