// The host's configuration and command trees over pugixml. A handle is a
// heap slot holding the document, so the driver sees only a void**.
#include "host/xmltree.h"

#include <cerrno>
#include <climits>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <pugixml.hpp>
#include <string>

namespace {

constexpr int kMaxPathKeys = 16;  // deeper paths are refused rather than walked

pugi::xml_document* document(void** tree) { return tree ? static_cast<pugi::xml_document*>(*tree) : nullptr; }

pugi::xml_node root_of(pugi::xml_document* doc) { return doc ? doc->document_element() : pugi::xml_node(); }

// Follows the NULL-terminated keys of args below the root; create adds missing levels.
pugi::xml_node walk(void** tree, va_list args, bool create) {
    pugi::xml_node node = root_of(document(tree));
    if (!node) return node;
    int depth = 0;
    for (const char* key = va_arg(args, const char*); key; key = va_arg(args, const char*)) {
        if (++depth > kMaxPathKeys) return pugi::xml_node();
        pugi::xml_node child = node.child(key);
        if (!child && create) child = node.append_child(key);
        if (!child) return pugi::xml_node();
        node = child;
    }
    return depth ? node : pugi::xml_node();
}

bool parse_int(const char* text, int& value) {
    while (*text == ' ' || *text == '\t' || *text == '\n' || *text == '\r') ++text;
    if (!*text) return false;
    errno = 0;
    char* end = nullptr;
    long v = std::strtol(text, &end, 10);
    while (end && (*end == ' ' || *end == '\t' || *end == '\n' || *end == '\r')) ++end;
    if (errno != 0 || !end || *end != '\0' || v < INT_MIN || v > INT_MAX) return false;
    value = static_cast<int>(v);
    return true;
}

void** wrap(pugi::xml_document* doc) { return new void*(doc); }

}  // namespace

int xmltree_get_int(void** tree, int def, ...) {
    va_list args;
    va_start(args, def);
    pugi::xml_node node = walk(tree, args, false);
    va_end(args);
    int value = def;
    if (!node || !parse_int(node.child_value(), value)) return def;
    return value;
}

void xmltree_get_str(void** tree, const char* def, char* buffer, int size, ...) {
    va_list args;
    va_start(args, size);
    pugi::xml_node node = walk(tree, args, false);
    va_end(args);
    if (!buffer || size <= 0) return;
    const char* text = node ? node.child_value() : (def ? def : "");
    size_t n = strnlen(text, static_cast<size_t>(size) - 1);
    std::memcpy(buffer, text, n);
    buffer[n] = '\0';
}

int xmltree_set_int(void** tree, int value, ...) {
    va_list args;
    va_start(args, value);
    pugi::xml_node node = walk(tree, args, true);
    va_end(args);
    if (!node) return -1;
    return node.text().set(value) ? 0 : -1;
}

int xmltree_set_str(void** tree, char* text, ...) {
    va_list args;
    va_start(args, text);
    pugi::xml_node node = walk(tree, args, true);
    va_end(args);
    if (!node) return -1;
    return node.text().set(text ? text : "") ? 0 : -1;
}

void** xmltree_new() {
    auto* doc = new pugi::xml_document;
    doc->append_child("config");
    return wrap(doc);
}

namespace {

// A handle for a document that loaded and has a root element; null otherwise.
template <typename Load>
void** load_document(Load load) {
    auto* doc = new pugi::xml_document;
    if (!load(*doc) || !doc->document_element()) {
        delete doc;
        return nullptr;
    }
    return wrap(doc);
}

}  // namespace

void** xmltree_parse(const char* text) {
    return load_document([&](pugi::xml_document& doc) { return text && doc.load_string(text); });
}

void** xmltree_load(const char* path) {
    return load_document([&](pugi::xml_document& doc) { return path && doc.load_file(path); });
}

int xmltree_dump(void** tree, char* buffer, int size) {
    pugi::xml_document* doc = document(tree);
    if (!doc) return -1;
    struct Writer : pugi::xml_writer {
        std::string text;
        void write(const void* data, size_t n) override { text.append(static_cast<const char*>(data), n); }
    } writer;
    doc->save(writer, "  ");
    if (buffer && size > 0) {
        size_t n = std::min(writer.text.size(), static_cast<size_t>(size) - 1);
        std::memcpy(buffer, writer.text.data(), n);
        buffer[n] = '\0';
    }
    return static_cast<int>(writer.text.size());
}

void xmltree_free(void** tree) {
    if (!tree) return;
    delete document(tree);
    delete tree;
}
