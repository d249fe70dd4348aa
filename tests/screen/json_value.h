// A small reader of JSON text for the tests' vector files.
#pragma once
#include <map>
#include <memory>
#include <string>
#include <vector>

struct JsonValue {
    enum Kind { null, boolean, number, string, array, object } kind = null;
    bool flag = false;
    double value = 0;
    std::string text;
    std::vector<JsonValue> items;
    std::map<std::string, JsonValue> members;

    bool is_null() const { return kind == null; }
    int as_int() const { return static_cast<int>(value); }
    const JsonValue& operator[](const std::string& key) const;   // a null value when absent
    const JsonValue& operator[](size_t index) const { return items.at(index); }
    size_t size() const { return kind == array ? items.size() : members.size(); }
    bool has(const std::string& key) const { return members.count(key) != 0; }
};

// Throws std::runtime_error with the offset on malformed text.
JsonValue json_parse(const std::string& text);
JsonValue json_read_file(const std::string& path);
