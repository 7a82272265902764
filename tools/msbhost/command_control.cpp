// ptz, presets and control: camera commands through the driver's control
// entry, each on a command tree with an "msb_control" element.
#include <cstring>
#include <memory>
#include <vector>

#include "host/control_commands.h"
#include "host/xmltree.h"
#include "tools/msbhost/camera_arguments.h"

namespace {

constexpr long kMaxPreset = 255;
// First size of the text buffers: dump() grows past it, ptz_result() does not.
constexpr int kAnswerBytes = 64 * 1024;

struct PtzAction {
    const char* name;
    int number;  // the argument of a start or stop command
};

const PtzAction kActions[] = {
    {"up", PTZ_ACTION_UP},
    {"down", PTZ_ACTION_DOWN},
    {"left", PTZ_ACTION_LEFT},
    {"right", PTZ_ACTION_RIGHT},
    {"up-left", PTZ_ACTION_UP_LEFT},
    {"up-right", PTZ_ACTION_UP_RIGHT},
    {"down-left", PTZ_ACTION_DOWN_LEFT},
    {"down-right", PTZ_ACTION_DOWN_RIGHT},
    {"zoom-in", PTZ_ACTION_ZOOM_IN},
    {"zoom-out", PTZ_ACTION_ZOOM_OUT},
    {"focus-far", PTZ_ACTION_FOCUS_FAR},
    {"focus-near", PTZ_ACTION_FOCUS_NEAR},
    {"home", PTZ_ACTION_HOME},
};

// With void* as the element type, unique_ptr holds a void**, which is the tree handle itself. The
// deleter is not called for a null handle, so a failed load needs no special care.
struct TreeDeleter {
    void operator()(void** tree) const { xmltree_free(tree); }
};
using Tree = std::unique_ptr<void*, TreeDeleter>;

void set(void** tree, const char* key, int value) { xmltree_set_int(tree, value, "msb_control", key, nullptr); }
// Passes a writable copy that ends in a zero byte, as the string's own characters are const here.
void set(void** tree, const char* key, const std::string& value) {
    std::vector<char> text(value.begin(), value.end());
    text.push_back('\0');
    xmltree_set_str(tree, text.data(), "msb_control", key, nullptr);
}

std::string dump(void** tree) {
    std::vector<char> text(kAnswerBytes);
    int needed = xmltree_dump(tree, text.data(), static_cast<int>(text.size()));
    // needed is taken as the text length without its closing zero. A text of 65536 characters does
    // not fit the 65536-byte buffer, so it is dumped a second time into 65537 bytes.
    if (needed >= static_cast<int>(text.size())) {
        text.resize(static_cast<size_t>(needed) + 1);
        xmltree_dump(tree, text.data(), static_cast<int>(text.size()));
    }
    return text.data();
}

// Reads the reply from the command tree itself, so it makes sense only after the control call on
// that tree.
std::string ptz_result(void** tree) {
    std::vector<char> text(kAnswerBytes);
    xmltree_get_str(tree, "", text.data(), static_cast<int>(text.size()), "msb_control", "ptz_result", nullptr);
    return text.data();
}

// Null for an unknown name, and also for "preset-go", which has no row because its argument is a
// preset number.
const PtzAction* find_action(const std::string& name) {
    for (const PtzAction& a : kActions)
        if (name == a.name) return &a;
    return nullptr;
}

// Adds "preset-go" by hand so that the error text names it along with the table's actions.
std::string action_names() {
    std::string names;
    for (const PtzAction& a : kActions) names += std::string(names.empty() ? "" : " ") + a.name;
    return names + " preset-go";
}

}  // namespace

// Builds the command tree from the options, passes it to the driver and reads the reply out of the
// same tree. Wrong options end with EXIT_USAGE before the driver is called; a nonzero driver
// result gives EXIT_FAILED, with the JSON still carrying the result and reply.
int command_ptz(CommandContext& c) {
    CameraArguments camera;
    std::string error;
    if (!read_camera_arguments(c.args, true, camera, error)) return fail(error, EXIT_USAGE);
    const std::string action = c.args.text("action");
    const bool stop = c.args.has("stop");
    Tree command(xmltree_new());
    set(command.get(), "command", MSB_CONTROL_PTZ);
    // Tested before the table lookup, which would not find it. Here ptz_arg is the preset, 0 to
    // 255, while a start or stop carries the action's number; both are stored as text.
    if (action == "preset-go") {
        long preset = 0;
        if (!c.args.number("preset", 0, kMaxPreset, preset, error)) return fail(error, EXIT_USAGE);
        set(command.get(), "ptz_command", VS_PTZ_GOTO_PSET);
        set(command.get(), "ptz_arg", std::to_string(preset));
    } else if (const PtzAction* a = find_action(action)) {
        set(command.get(), "ptz_command", stop ? VS_PTZ_STOP : VS_PTZ_START);
        set(command.get(), "ptz_arg", std::to_string(a->number));
    } else {
        return fail("--action must be one of: " + action_names(), EXIT_USAGE);
    }
    std::fprintf(stderr, "msbhost: %s %s on channel %d\n", stop ? "stopping" : "starting", action.c_str(),
                 camera.channel);
    int r = c.driver.control(camera.umsid, camera.config.tree(), command.get());
    JsonLine out;
    out.add("action", action).add("stop", stop).add("result", r).add("ptz_result", ptz_result(command.get()));
    return finish(out, r == 0 ? EXIT_OK : EXIT_FAILED);
}

// Asks for the table with a PTZ command that has no ptz_arg. The text goes to stderr as it is for
// people to read, and into the JSON for programs.
int command_presets(CommandContext& c) {
    CameraArguments camera;
    std::string error;
    if (!read_camera_arguments(c.args, true, camera, error)) return fail(error, EXIT_USAGE);
    Tree command(xmltree_new());
    set(command.get(), "command", MSB_CONTROL_PTZ);
    set(command.get(), "ptz_command", VS_PTZ_GET_PSET_TAB);
    int r = c.driver.control(camera.umsid, camera.config.tree(), command.get());
    const std::string table = ptz_result(command.get());
    std::fprintf(stderr, "%s\n", table.c_str());
    return finish(JsonLine().add("result", r).add("presets", table), r == 0 ? EXIT_OK : EXIT_FAILED);
}

// The file supplies the whole command tree, so nothing is set on it here and no --channel is
// required.
int command_control(CommandContext& c) {
    CameraArguments camera;
    std::string error;
    if (!read_camera_arguments(c.args, false, camera, error)) return fail(error, EXIT_USAGE);
    if (!c.args.has("command")) return fail("missing --command", EXIT_USAGE);
    Tree command(xmltree_load(c.args.text("command").c_str()));
    if (!command)
        return fail("cannot read the command " + c.args.text("command") + " (missing or not XML)", EXIT_USAGE);
    int r = c.driver.control(camera.umsid, camera.config.tree(), command.get());
    // Dumped after the call so that it includes what the driver wrote into the tree. It is printed
    // before finish() to keep the JSON object as the last line of stdout.
    const std::string answer = dump(command.get());
    print_answer_text(answer);
    return finish(JsonLine().add("result", r).add("answer", answer), r == 0 ? EXIT_OK : EXIT_FAILED);
}
