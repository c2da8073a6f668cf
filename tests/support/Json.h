#pragma once
// A strict JSON reader for tests that check files the engine writes (the profiler's trace): the
// whole text must be one JSON value (RFC 8259), else the reader says where it stopped.
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace orv::test {

struct JsonValue {
    enum class Kind { Null, Bool, Number, String, Array, Object } kind = Kind::Null;
    bool boolean = false;
    double number = 0.0;
    std::string text;
    std::vector<JsonValue> items;
    std::map<std::string, JsonValue> members;

    bool has(const std::string& key) const { return members.count(key) != 0; }
    const JsonValue& operator[](const std::string& key) const { return members.at(key); }
};

// Parses `text`; false with `error` (what and at which byte) when it is not exactly one value.
bool parseJson(const std::string& text, JsonValue& out, std::string& error);

}  // namespace orv::test
