// A small JSON reader for tests: enough to parse the handheld's JSON back
// and look at its shape. Throws on malformed input.
#pragma once

#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace kelvo::testing {

// Holds one alternative at a time, null by default since nullptr_t comes first. Str, Num, Arr and
// Obj throw std::bad_variant_access on a value of another kind, so a test that expects the wrong
// shape ends with an exception.
struct Json {
    using Array = std::vector<Json>;
    using Object = std::map<std::string, Json>;
    std::variant<std::nullptr_t, bool, double, std::string, Array, Object> value;

    bool IsNull() const { return std::holds_alternative<std::nullptr_t>(value); }
    const std::string& Str() const { return std::get<std::string>(value); }
    double Num() const { return std::get<double>(value); }
    const Array& Arr() const { return std::get<Array>(value); }
    const Object& Obj() const { return std::get<Object>(value); }
    // A missing key throws std::out_of_range instead of adding an entry.
    const Json& operator[](const std::string& key) const { return Obj().at(key); }
};

class JsonReader {
public:
    // Takes one value with white space allowed around it; anything more is an error, so the text 1
    // 2 throws.
    static Json Parse(std::string_view text) {
        JsonReader reader(text);
        Json json = reader.Value();
        reader.Space();
        if (reader.at_ != text.size()) throw std::runtime_error("trailing characters");
        return json;
    }

private:
    explicit JsonReader(std::string_view text) : text_(text) {}

    void Space() {
        while (at_ < text_.size() && (text_[at_] == ' ' || text_[at_] == '\n' ||
                                      text_[at_] == '\r' || text_[at_] == '\t'))
            ++at_;
    }
    // Skips white space and returns the next character without taking it. At the end of the text
    // it throws, so callers need no check of their own.
    char Peek() {
        Space();
        if (at_ >= text_.size()) throw std::runtime_error("unexpected end");
        return text_[at_];
    }
    void Expect(char c) {
        if (Peek() != c) throw std::runtime_error(std::string("expected ") + c);
        ++at_;
    }
    bool Word(std::string_view word) {
        if (text_.substr(at_, word.size()) != word) return false;
        at_ += word.size();
        return true;
    }

    Json Value() {
        const char c = Peek();
        if (c == '{') {
            ++at_;
            Json::Object object;
            if (Peek() == '}') return ++at_, Json{object};
            for (;;) {
                // String demands an opening quote, so a comma right before the closing brace is an
                // error.
                std::string key = String();
                Expect(':');
                // emplace keeps the first of two equal keys: {"a":1,"a":2} reads as 1.
                object.emplace(std::move(key), Value());
                if (Peek() == ',') {
                    ++at_;
                    continue;
                }
                Expect('}');
                return Json{object};
            }
        }
        if (c == '[') {
            ++at_;
            Json::Array array;
            if (Peek() == ']') return ++at_, Json{array};
            for (;;) {
                array.push_back(Value());
                if (Peek() == ',') {
                    ++at_;
                    continue;
                }
                Expect(']');
                return Json{array};
            }
        }
        if (c == '"') return Json{String()};
        if (Word("null")) return Json{nullptr};
        if (Word("true")) return Json{true};
        if (Word("false")) return Json{false};
        std::size_t used = 0;
        // stod wants a string of its own, so up to 40 characters are copied, and used tells how
        // many belonged to the number: for 12,3 it is 2 and at_ stops at the comma. Text that
        // starts no number throws std::invalid_argument.
        const double number = std::stod(std::string(text_.substr(at_, 40)), &used);
        at_ += used;
        return Json{number};
    }

    std::string String() {
        Expect('"');
        std::string out;
        while (at_ < text_.size() && text_[at_] != '"') {
            char c = text_[at_++];
            if (static_cast<unsigned char>(c) < 0x20)
                throw std::runtime_error("raw control character");
            if (c == '\\') {
                if (at_ >= text_.size()) throw std::runtime_error("bad escape");
                c = text_[at_++];
                switch (c) {
                    case 'n':
                        out += '\n';
                        break;
                    case 'r':
                        out += '\r';
                        break;
                    case 't':
                        out += '\t';
                        break;
                    case 'u': {
                        // Four hex digits: 0041 gives 0x41, the letter A. From 0x80 on a code
                        // would take more than one byte in UTF-8, so it is refused.
                        const unsigned long code =
                            std::stoul(std::string(text_.substr(at_, 4)), nullptr, 16);
                        at_ += 4;
                        if (code >= 0x80) throw std::runtime_error("only ASCII escapes expected");
                        out += static_cast<char>(code);
                        break;
                    }
                    default:
                        out += c;
                }
            } else {
                out += c;
            }
        }
        // The loop also stops at the end of the text; Expect then throws for the missing quote.
        Expect('"');
        return out;
    }

    // Not owned: the text must stay alive while Parse runs. The result holds copies.
    std::string_view text_;
    std::size_t at_ = 0;
};

}  // namespace kelvo::testing
