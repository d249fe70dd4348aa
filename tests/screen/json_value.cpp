// The JSON reader: values, objects and arrays from text, and a file read whole.
#include "json_value.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace {

// A recursive descent reader with one cursor: i is the offset of the next unread character, and
// each method moves it past what it took. The text is held by reference, so it must outlive the
// reader.
struct Reader {
    const std::string& s;
    size_t i = 0;

    [[noreturn]] void fail(const char* what) const {
        throw std::runtime_error(std::string("json: ") + what + " at offset " + std::to_string(i));
    }
    void space() {
        while (i < s.size() && (s[i] == ' ' || s[i] == '\n' || s[i] == '\r' || s[i] == '\t')) i++;
    }
    // Skips white space before looking, even when the answer is false; the character itself is
    // taken on a match alone.
    bool eat(char c) {
        space();
        if (i < s.size() && s[i] == c) {
            i++;
            return true;
        }
        return false;
    }
    void expect(char c) {
        if (!eat(c)) fail("unexpected character");
    }
    // Compares letter by letter and moves i along. What follows the word isn't looked at here, so
    // "truex" is refused by the caller, as trailing text or a missing bracket.
    void word(const char* w, JsonValue* v, JsonValue::Kind kind, bool flag) {
        for (const char* p = w; *p; p++, i++)
            if (i >= s.size() || s[i] != *p) fail("bad literal");
        v->kind = kind;
        v->flag = flag;
    }
    // Returns the decoded text and leaves i just past the closing quote. Bytes other than escapes
    // are copied as they are.
    std::string string_body() {
        expect('"');
        std::string out;
        while (i < s.size() && s[i] != '"') {
            char c = s[i++];
            if (c != '\\') {
                out += c;
                continue;
            }
            if (i >= s.size()) fail("bad escape");
            char e = s[i++];
            switch (e) {
                case 'n': out += '\n'; break;
                case 't': out += '\t'; break;
                case 'r': out += '\r'; break;
                case 'b': out += '\b'; break;
                case 'f': out += '\f'; break;
                case 'u': {
                    // Checked first, so that four characters are there to be read.
                    if (i + 4 > s.size()) fail("bad escape");
                    unsigned code = static_cast<unsigned>(std::strtoul(s.substr(i, 4).c_str(), nullptr, 16));
                    i += 4;
                    if (code < 0x80) {
                        out += static_cast<char>(code);
                    } else if (code < 0x800) {
                        out += static_cast<char>(0xC0 | code >> 6);
                        out += static_cast<char>(0x80 | (code & 0x3F));
                    } else {
                        out += static_cast<char>(0xE0 | code >> 12);
                        out += static_cast<char>(0x80 | (code >> 6 & 0x3F));
                        out += static_cast<char>(0x80 | (code & 0x3F));
                    }
                    break;
                }
                // Quote, backslash and slash stand for themselves.
                default: out += e;
            }
        }
        if (i >= s.size()) fail("unterminated string");
        i++;
        return out;
    }
    // The first character picks the kind, and nested values come from calling this method again.
    JsonValue value() {
        JsonValue v;
        space();
        if (i >= s.size()) fail("unexpected end");
        char c = s[i];
        if (c == '{') {
            i++;
            v.kind = JsonValue::object;
            // The empty object returns here because the loop below demands at least one member.
            if (eat('}')) return v;
            do {
                space();
                std::string key = string_body();
                expect(':');
                // A repeated key keeps its last value.
                v.members[key] = value();
            } while (eat(','));
            expect('}');
        } else if (c == '[') {
            i++;
            v.kind = JsonValue::array;
            if (eat(']')) return v;
            // After a comma another value must follow, so "[1,]" fails at the bracket as a bad
            // number.
            do v.items.push_back(value());
            while (eat(','));
            expect(']');
        } else if (c == '"') {
            v.kind = JsonValue::string;
            v.text = string_body();
        } else if (c == 't') {
            word("true", &v, JsonValue::boolean, true);
        } else if (c == 'f') {
            word("false", &v, JsonValue::boolean, false);
        } else if (c == 'n') {
            word("null", &v, JsonValue::null, false);
        } else {
            char* end = nullptr;
            v.kind = JsonValue::number;
            v.value = std::strtod(s.c_str() + i, &end);
            // strtod leaves end at the start when it could read nothing; otherwise end gives the
            // new cursor.
            if (end == s.c_str() + i) fail("bad number");
            i = static_cast<size_t>(end - s.c_str());
        }
        return v;
    }
};

}   // namespace

const JsonValue& JsonValue::operator[](const std::string& key) const {
    // One shared null value answers for missing keys, so lookups can be chained and nothing is
    // inserted. Read as a number it gives 0, so callers that must tell the two apart ask is_null.
    static const JsonValue none;
    auto it = members.find(key);
    return it == members.end() ? none : it->second;
}

JsonValue json_parse(const std::string& text) {
    Reader r{text};
    JsonValue v = r.value();
    r.space();
    // The text must hold exactly one value, with nothing but white space after it.
    if (r.i != text.size()) r.fail("trailing text");
    return v;
}

JsonValue json_read_file(const std::string& path) {
    // Binary mode keeps the bytes as they are, so error offsets match the file. An empty file
    // opens but then fails in the parser as an unexpected end.
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path);
    std::stringstream buffer;
    buffer << in.rdbuf();
    return json_parse(buffer.str());
}
