// msbhost: plays the NVR host's part from the command line. It loads a
// driver .so as the host does, then runs one command against a camera.
#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "host/log.h"
#include "host_runtime/config/stand_in_log.h"
#include "tools/msbhost/command.h"

namespace {

struct GlobalOptions {
    std::string driver = default_driver_path();
    std::string msb_root;
    std::string log;
};

// Global options come before the command word; answers the command's index in argv.
int parse_global(int argc, char** argv, GlobalOptions& g, std::string& error) {
    int i = 1;
    for (; i < argc; ++i) {
        const std::string word = argv[i];
        std::string* target = word == "--driver"     ? &g.driver
                              : word == "--msb-root" ? &g.msb_root
                              : word == "--log"      ? &g.log
                                                     : nullptr;
        if (!target) break;
        if (i + 1 >= argc) {
            error = "option " + word + " needs a value";
            return -1;
        }
        *target = argv[++i];
    }
    if (i >= argc) error = "no command given";
    return i < argc ? i : -1;
}

}  // namespace

int main(int argc, char** argv) {
    // A camera that goes away mid-request must not end the runner.
    signal(SIGPIPE, SIG_IGN);
    // One JSON object stays the last stdout line whatever the driver prints.
    if (!keep_stdout_for_answers()) std::fprintf(stderr, "msbhost: stdout is shared with the driver\n");
    GlobalOptions g;
    std::string error;
    const int at = parse_global(argc, argv, g, error);
    if (at < 0) {
        std::fprintf(stderr, "%s", commands_usage().c_str());
        return fail(error, EXIT_USAGE);
    }
    const Command* command = find_command(argv[at]);
    if (!command) {
        std::fprintf(stderr, "%s", commands_usage().c_str());
        return fail(std::string("unknown command '") + argv[at] + "'", EXIT_USAGE);
    }
    Arguments args;
    if (!args.parse(argc, argv, at + 1, command->flags, error)) return fail(error, EXIT_USAGE);
    const std::string unknown = args.unknown(command->options);
    if (!unknown.empty()) return fail(std::string(command->name) + " takes no option " + unknown, EXIT_USAGE);

    // The host stand-in reads its fixed tree from MSB_ROOT; by default a tree
    // in the build directory that holds the shipped description.
    if (!g.msb_root.empty()) setenv("MSB_ROOT", g.msb_root.c_str(), 1);
    else if (!std::getenv("MSB_ROOT")) setenv("MSB_ROOT", MSBHOST_DEFAULT_MSB_ROOT, 1);
    if (!g.log.empty() && log_set_file(g.log.c_str()) != 0) return fail("cannot write the log " + g.log, EXIT_USAGE);

    DriverLibrary library;
    if (!library.load(g.driver, error)) return fail(error, EXIT_FAILED);
    CommandContext context{library.exports(), args};
    return command->run(context);
}
