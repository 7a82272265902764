/*
 * Holds the simulated camera's settings, scripts and PTZ values behind one mutex, so request
 * threads can read and change them together. The state starts with built-in defaults, may be
 * replaced as a whole from a text file by load(), and is written in the same line format by
 * describe(). Public methods take the lock themselves and return copies, so no caller keeps a
 * reference into guarded data. They must not call one another while holding it, since the mutex is
 * not recursive.
 */
#include "tools/camsim/soap/camera_state.h"

#include <fstream>
#include <sstream>

namespace camsim {

namespace {

// Serves decimals too: they stay text, so a value such as 30 is written back exactly as it was
// read, without rounding.
StreamSetting text_setting(const char* name, StreamSetting::Kind kind, const char* text) {
    StreamSetting s;
    s.name = name;
    s.kind = kind;
    s.text = text;
    return s;
}

StreamSetting int_setting(const char* name, unsigned int value) {
    StreamSetting s;
    s.name = name;
    s.kind = StreamSetting::Kind::Int;
    s.number = value;
    return s;
}

StreamSetting resolution_setting(int width, int height) {
    StreamSetting s;
    s.name = "resolution";
    s.kind = StreamSetting::Kind::Resolution;
    s.width = width;
    s.height = height;
    return s;
}

struct KindName {
    const char* word;
    StreamSetting::Kind kind;
};

// parse_kind() and kind_word() both use this table, so a kind added here can be read and written
// alike; parse_setting() and setting_line() still need a case for it.
constexpr KindName kKinds[] = {
    {"none", StreamSetting::Kind::None},       {"string", StreamSetting::Kind::String},
    {"decimal", StreamSetting::Kind::Decimal}, {"int", StreamSetting::Kind::Int},
    {"bool", StreamSetting::Kind::Bool},       {"resolution", StreamSetting::Kind::Resolution},
};

// Leaves kind untouched when the word is unknown.
bool parse_kind(const std::string& word, StreamSetting::Kind& kind) {
    for (const auto& k : kKinds) {
        if (word == k.word) {
            kind = k.kind;
            return true;
        }
    }
    return false;
}

// "setting ID NAME KIND [VALUE...]": the value is the rest of the line for
// texts, so an absent value is an empty text.
bool parse_setting(std::istringstream& in, int& id, StreamSetting& s) {
    std::string kind;
    if (!(in >> id >> s.name >> kind) || !parse_kind(kind, s.kind)) return false;
    switch (s.kind) {
        case StreamSetting::Kind::None: return true;
        case StreamSetting::Kind::String:
        case StreamSetting::Kind::Decimal:
            in >> std::ws;
            // The result is deliberately not checked: with nothing left on the line getline fails
            // and the text stays empty, which is a valid value. Spaces inside the text are kept.
            std::getline(in, s.text);
            return true;
        case StreamSetting::Kind::Int: {
            long long v = 0;
            if (!(in >> v)) return false;
            s.number = static_cast<unsigned int>(v);
            return true;
        }
        case StreamSetting::Kind::Bool: {
            std::string v;
            if (!(in >> v)) return false;
            // Only the exact word true counts; any other word, such as 1 or TRUE, reads as false.
            s.flag = (v == "true");
            return true;
        }
        case StreamSetting::Kind::Resolution: return static_cast<bool>(in >> s.width >> s.height);
    }
    return false;
}

const char* kind_word(StreamSetting::Kind kind) {
    for (const auto& k : kKinds)
        if (k.kind == kind) return k.word;
    return "none";
}

// The inverse of parse_setting(). An empty text adds nothing behind the kind, which reads back as
// empty.
std::string setting_line(int id, const StreamSetting& s) {
    std::string line = "setting " + std::to_string(id) + " " + s.name + " " + kind_word(s.kind);
    switch (s.kind) {
        case StreamSetting::Kind::None: break;
        case StreamSetting::Kind::String:
        case StreamSetting::Kind::Decimal: line += s.text.empty() ? "" : " " + s.text; break;
        case StreamSetting::Kind::Int: line += " " + std::to_string(s.number); break;
        case StreamSetting::Kind::Bool: line += s.flag ? " true" : " false"; break;
        case StreamSetting::Kind::Resolution:
            line += " " + std::to_string(s.width) + " " + std::to_string(s.height);
            break;
    }
    return line + "\n";
}

// The PTZ lines of a state: "velocity PAN TILT", "zoom N", "focus N", "script-ran NAME".
bool parse_ptz(const std::string& word, std::istringstream& in, PtzState& ptz) {
    if (word == "velocity") return static_cast<bool>(in >> ptz.pan_velocity >> ptz.tilt_velocity);
    if (word == "zoom") return static_cast<bool>(in >> ptz.zoom);
    if (word == "focus") return static_cast<bool>(in >> ptz.focus);
    // load() passes only the four PTZ words, so what remains here is script-ran. Each such line
    // adds one entry, keeping the order in which the scripts ran.
    std::string name;
    if (!(in >> name)) return false;
    ptz.scripts_ran.push_back(name);
    return true;
}

// "option NAME MIN MAX" or "option NAME" for an option without an intRange.
bool parse_option(std::istringstream& in, IntRangeOption& o) {
    if (!(in >> o.name)) return false;
    if (in >> o.min_value) {
        // A minimum without a maximum makes the whole line invalid; no numbers at all leave
        // has_range unset.
        if (!(in >> o.max_value)) return false;
        o.has_range = true;
    }
    return true;
}

}  // namespace

// The state used when no file is loaded: stream 0 fully described, stream 1 with a descriptiveName
// only, two ranged options and two scripts. load() does not merge with these values.
CameraState::CameraState() {
    streams_[0] = {
        text_setting("descriptiveName", StreamSetting::Kind::String, "main"),
        text_setting("encoding", StreamSetting::Kind::String, "H264"),
        text_setting("framerate", StreamSetting::Kind::Decimal, "30"),
        resolution_setting(1920, 1080),
        int_setting("bitrate", 2000000),
        int_setting("gop", 30),
    };
    streams_[1] = {text_setting("descriptiveName", StreamSetting::Kind::String, "")};
    options_ = {{"bitrate", true, 50000, 8000000}, {"gop", true, 1, 150}};
    scripts_ = {{"PRESET1", true, "Entrance"}, {"PRESET2", true, "Car park"}};
}

// Parses everything into locals and swaps it in at the end, so a bad line leaves the old state
// intact and other threads never see a half-loaded one. What the file does not mention ends up
// empty or at its default. The save counter is not reset.
bool CameraState::load(const std::string& path, std::string& error) {
    std::ifstream file(path);
    if (!file) {
        error = "cannot read " + path;
        return false;
    }
    std::map<int, std::vector<StreamSetting>> streams;
    std::vector<IntRangeOption> options;
    std::vector<CameraScript> scripts;
    int max_entries = -1;
    PtzState ptz;
    std::string line;
    for (int number = 1; std::getline(file, line); ++number) {
        std::istringstream in(line);
        std::string word;
        // Blank lines and comments are skipped, which lets the heading written by describe() pass.
        if (!(in >> word) || word[0] == '#') continue;
        bool ok = false;
        if (word == "setting") {
            int id = 0;
            StreamSetting s;
            ok = parse_setting(in, id, s);
            // Creates the stream on first use and appends without looking for an equal name; only
            // save_stream() merges by name.
            if (ok) streams[id].push_back(s);
        } else if (word == "stream") {
            int id = 0;  // declares a stream, possibly without settings
            ok = static_cast<bool>(in >> id);
            // The bare index creates an empty entry, so a stream without settings is still known
            // and is written out again by describe().
            if (ok) streams[id];
        } else if (word == "script") {
            // "script NAME [DESCRIPTION...]": no description text, no element.
            CameraScript script;
            ok = static_cast<bool>(in >> script.name);
            in >> std::ws;
            // The flag records whether any text followed the name: "script PRESET2 Car park" gives
            // the description "Car park", while "script PRESET2" has none.
            script.has_description = static_cast<bool>(std::getline(in, script.description));
            if (ok) scripts.push_back(script);
        } else if (word == "script-max-entries") {
            ok = static_cast<bool>(in >> max_entries);
        } else if (word == "velocity" || word == "zoom" || word == "focus" || word == "script-ran") {
            ok = parse_ptz(word, in, ptz);
        } else if (word == "option") {
            IntRangeOption o;
            ok = parse_option(in, o);
            if (ok) options.push_back(o);
        }
        // Also reached for an unknown first word, as no branch then sets ok. The message names
        // file and line, counting from 1 and including skipped lines.
        if (!ok) {
            error = path + ":" + std::to_string(number) + ": cannot read \"" + line + "\"";
            return false;
        }
    }
    // Taken only now, so reading the file does not hold up other threads.
    std::lock_guard<std::mutex> lock(mutex_);
    streams_ = std::move(streams);
    options_ = std::move(options);
    scripts_ = std::move(scripts);
    max_entries_ = max_entries;
    ptz_ = std::move(ptz);
    return true;
}

// Writes lines that load() accepts. The stream line comes before its settings so that a stream
// with none is not lost.
std::string CameraState::describe() const {
    std::lock_guard<std::mutex> lock(mutex_);
    std::string out = "# written by camsim after its last change\n";
    for (const auto& [id, settings] : streams_) {
        out += "stream " + std::to_string(id) + "\n";
        for (const auto& s : settings) out += setting_line(id, s);
    }
    for (const auto& o : options_) {
        out += "option " + o.name;
        if (o.has_range) out += " " + std::to_string(o.min_value) + " " + std::to_string(o.max_value);
        out += "\n";
    }
    // A negative value means not set and is left out; load() then starts from -1 again.
    if (max_entries_ >= 0) out += "script-max-entries " + std::to_string(max_entries_) + "\n";
    for (const auto& s : scripts_) out += "script " + s.name + (s.has_description ? " " + s.description : "") + "\n";
    out += "velocity " + std::to_string(ptz_.pan_velocity) + " " + std::to_string(ptz_.tilt_velocity) + "\n";
    out += "zoom " + std::to_string(ptz_.zoom) + "\nfocus " + std::to_string(ptz_.focus) + "\n";
    for (const auto& name : ptz_.scripts_ran) out += "script-ran " + name + "\n";
    return out;
}

// An unknown id gives an empty list, just as a declared stream without settings does.
std::vector<StreamSetting> CameraState::stream(int id) const {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = streams_.find(id);
    return it == streams_.end() ? std::vector<StreamSetting>{} : it->second;
}

std::vector<IntRangeOption> CameraState::options() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return options_;
}

// Merges by name: saving gop 60 over bitrate 2000000 and gop 30 keeps the bitrate, changes gop in
// place and appends names not seen before. An unknown id creates the stream. Each call counts as a
// save, even one with no settings.
void CameraState::save_stream(int id, const std::vector<StreamSetting>& settings) {
    std::lock_guard<std::mutex> lock(mutex_);
    ++saves_;
    auto& stream = streams_[id];
    // An empty descriptiveName replaces the stream's whole list instead of merging. This scan runs
    // before the merge, so the position of that setting does not matter and nothing is half
    // merged.
    for (const auto& s : settings) {
        if (s.name == "descriptiveName" && s.kind == StreamSetting::Kind::String && s.text.empty()) {
            stream = settings;
            return;
        }
    }
    for (const auto& s : settings) {
        bool found = false;
        for (auto& old : stream) {
            if (old.name == s.name) {
                old = s;
                found = true;
                break;
            }
        }
        if (!found) stream.push_back(s);
    }
}

int CameraState::save_count() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return saves_;
}

}  // namespace camsim

namespace camsim {

std::vector<CameraScript> CameraState::scripts() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return scripts_;
}

// Without a configured limit the number of scripts is reported, 2 for the built-in state. A
// configured 0 is a real value and is returned as such.
int CameraState::max_entries() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return max_entries_ >= 0 ? max_entries_ : static_cast<int>(scripts_.size());
}

// Needs an exact name. An unknown one returns false and changes nothing; a known one is recorded
// each time, so repeats show up in ptz(). The loop reads scripts_ directly because calling
// scripts() here would lock the mutex twice.
bool CameraState::execute_script(const std::string& name) {
    std::lock_guard<std::mutex> lock(mutex_);
    for (const auto& s : scripts_) {
        if (s.name == name) {
            ptz_.scripts_ran.push_back(name);
            return true;
        }
    }
    return false;
}

// Both axes change under one lock, so ptz() never returns a new pan with an old tilt.
void CameraState::set_velocity(int pan, int tilt) {
    std::lock_guard<std::mutex> lock(mutex_);
    ptz_.pan_velocity = pan;
    ptz_.tilt_velocity = tilt;
}

// The value is stored as given and replaces the last one; it is not added up.
void CameraState::set_zoom(unsigned int in_out) {
    std::lock_guard<std::mutex> lock(mutex_);
    ptz_.zoom = in_out;
}

void CameraState::set_focus(unsigned int near_far) {
    std::lock_guard<std::mutex> lock(mutex_);
    ptz_.focus = near_far;
}

// A copy taken under the lock: velocities, zoom, focus and script history all belong to the same
// moment.
PtzState CameraState::ptz() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return ptz_;
}

}  // namespace camsim
