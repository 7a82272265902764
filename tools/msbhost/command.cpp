/*
 * Keeps the table of commands and the output path of their answers. The lookup and the usage text
 * read the same table, so a new row shows up in both. Answers go through g_answers, which is plain
 * stdout until keep_stdout_for_answers() points it at a private copy; that call has to come before
 * the driver can print, or stray text mixes with the JSON.
 */
#include "tools/msbhost/command.h"

#include <unistd.h>

#include <cstdio>

namespace {

// A flag is listed twice, as "stop" is for ptz: among the options to be accepted, and among the
// flags because it takes no value.
const Command kCommands[] = {
    {"models", {}, {}, command_models, "models                                   the driver's models and identifiers"},
    {"test",
     {"config", "model"},
     {},
     command_test,
     "test    --config FILE --model N          availability test; prints its result code"},
    {"record",
     {"config", "model", "channel", "seconds", "out", "frames"},
     {},
     command_record,
     "record  --config FILE --model N --channel C --seconds S --out FILE [--frames FILE.jsonl]"},
    {"ptz",
     {"config", "model", "channel", "action", "stop", "preset"},
     {"stop"},
     command_ptz,
     "ptz     --config FILE --model N --channel C --action ACTION [--stop] [--preset P]"},
    {"presets",
     {"config", "model", "channel"},
     {},
     command_presets,
     "presets --config FILE --model N --channel C   prints the preset table text"},
    {"control",
     {"config", "model", "command"},
     {},
     command_control,
     "control --config FILE --model N --command FILE.xml   runs one control command"},
    {"load",
     {"config", "model", "channels", "seconds", "channel"},
     {},
     command_load,
     "load    --config FILE --model N --channels K --seconds S [--channel FIRST]"},
    {"demo",
     {"out-dir", "seconds", "camsim", "clips", "rtp-port-base"},
     {},
     command_demo,
     "demo    [--out-dir DIR] [--seconds S] [--rtp-port-base B]   starts camsim, records two cameras"},
};

}  // namespace

// The pointer leads into the static table and stays valid; an unknown name gives null.
const Command* find_command(const std::string& name) {
    for (const Command& c : kCommands)
        if (name == c.name) return &c;
    return nullptr;
}

std::string commands_usage() {
    std::string text = "usage: msbhost [--driver PATH] [--msb-root DIR] [--log FILE] COMMAND ...\n";
    for (const Command& c : kCommands) text += std::string("  ") + c.usage + "\n";
    return text;
}

namespace {

FILE* g_answers = stdout;

}  // namespace

bool keep_stdout_for_answers() {
    // The runner's answers keep the real stdout; whatever the driver or a
    // library writes to file descriptor 1 lands on stderr instead.
    std::fflush(stdout);
    // The copy must be taken before dup2 below replaces descriptor 1, or the real stdout would be
    // lost.
    int answers = ::dup(STDOUT_FILENO);
    if (answers < 0) return false;
    FILE* f = ::fdopen(answers, "w");
    if (!f) {
        ::close(answers);
        return false;
    }
    // On failure g_answers has not been touched yet, so answers still go to the old stdout.
    if (::dup2(STDERR_FILENO, STDOUT_FILENO) < 0) {
        std::fclose(f);
        return false;
    }
    g_answers = f;
    return true;
}

// Flushed at once, since a stream on a pipe or file would otherwise hold the text in its buffer.
void print_answer_text(const std::string& text) {
    std::fprintf(g_answers, "%s\n", text.c_str());
    std::fflush(g_answers);
}

int finish(const JsonLine& line, int code) {
    print_answer_text(line.str());
    return code;
}

int fail(const std::string& reason, int code) {
    std::fprintf(stderr, "msbhost: error: %s\n", reason.c_str());
    return finish(JsonLine().add("error", reason), code);
}
