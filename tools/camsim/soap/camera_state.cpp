#include "tools/camsim/soap/camera_state.h"

#include <fstream>
#include <sstream>

namespace camsim {

namespace {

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

constexpr KindName kKinds[] = {
    {"none", StreamSetting::Kind::None},       {"string", StreamSetting::Kind::String},
    {"decimal", StreamSetting::Kind::Decimal}, {"int", StreamSetting::Kind::Int},
    {"bool", StreamSetting::Kind::Bool},       {"resolution", StreamSetting::Kind::Resolution},
};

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
        s.flag = (v == "true");
        return true;
    }
    case StreamSetting::Kind::Resolution: return static_cast<bool>(in >> s.width >> s.height);
    }
    return false;
}

// "option NAME MIN MAX" or "option NAME" for an option without an intRange.
bool parse_option(std::istringstream& in, IntRangeOption& o) {
    if (!(in >> o.name)) return false;
    if (in >> o.min_value) {
        if (!(in >> o.max_value)) return false;
        o.has_range = true;
    }
    return true;
}

}  // namespace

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
}

bool CameraState::load(const std::string& path, std::string& error) {
    std::ifstream file(path);
    if (!file) {
        error = "cannot read " + path;
        return false;
    }
    std::map<int, std::vector<StreamSetting>> streams;
    std::vector<IntRangeOption> options;
    std::string line;
    for (int number = 1; std::getline(file, line); ++number) {
        std::istringstream in(line);
        std::string word;
        if (!(in >> word) || word[0] == '#') continue;
        bool ok = false;
        if (word == "setting") {
            int id = 0;
            StreamSetting s;
            ok = parse_setting(in, id, s);
            if (ok) streams[id].push_back(s);
        } else if (word == "stream") {
            int id = 0;  // declares a stream, possibly without settings
            ok = static_cast<bool>(in >> id);
            if (ok) streams[id];
        } else if (word == "option") {
            IntRangeOption o;
            ok = parse_option(in, o);
            if (ok) options.push_back(o);
        }
        if (!ok) {
            error = path + ":" + std::to_string(number) + ": cannot read \"" + line + "\"";
            return false;
        }
    }
    std::lock_guard<std::mutex> lock(mutex_);
    streams_ = std::move(streams);
    options_ = std::move(options);
    return true;
}

std::vector<StreamSetting> CameraState::stream(int id) const {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = streams_.find(id);
    return it == streams_.end() ? std::vector<StreamSetting>{} : it->second;
}

std::vector<IntRangeOption> CameraState::options() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return options_;
}

void CameraState::save_stream(int id, const std::vector<StreamSetting>& settings) {
    std::lock_guard<std::mutex> lock(mutex_);
    ++saves_;
    auto& stream = streams_[id];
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
