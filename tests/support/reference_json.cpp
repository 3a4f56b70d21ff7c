// A small recursive-descent JSON reader.
#include "support/reference_json.h"

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <sstream>
#include <stdexcept>

namespace testsupport {

class JsonParser {
public:
    explicit JsonParser(const std::string& text) : s_(text) {}

    JsonValue document()
    {
        JsonValue v = value();
        skip();
        if (pos_ != s_.size())
            fail("trailing text");
        return v;
    }

private:
    [[noreturn]] void fail(const char* what) const
    {
        throw std::runtime_error(std::string("JSON: ") + what + " at offset " + std::to_string(pos_));
    }
    void skip()
    {
        while (pos_ < s_.size() && (s_[pos_] == ' ' || s_[pos_] == '\n' || s_[pos_] == '\r' || s_[pos_] == '\t'))
            ++pos_;
    }
    bool take(char c)
    {
        skip();
        if (pos_ < s_.size() && s_[pos_] == c) {
            ++pos_;
            return true;
        }
        return false;
    }
    void expect(char c)
    {
        if (!take(c))
            fail("unexpected character");
    }
    std::string stringLiteral()
    {
        expect('"');
        std::string out;
        while (pos_ < s_.size() && s_[pos_] != '"') {
            char c = s_[pos_++];
            if (c == '\\') {
                if (pos_ >= s_.size())
                    fail("cut escape");
                const char e = s_[pos_++];
                switch (e) {
                case 'n': c = '\n'; break;
                case 't': c = '\t'; break;
                case 'r': c = '\r'; break;
                case 'b': c = '\b'; break;
                case 'f': c = '\f'; break;
                case 'u':
                    // The tables hold no characters beyond ASCII; keep the code point's low byte.
                    if (pos_ + 4 > s_.size())
                        fail("cut escape");
                    c = static_cast<char>(std::strtol(s_.substr(pos_, 4).c_str(), nullptr, 16));
                    pos_ += 4;
                    break;
                default: c = e; break;
                }
            }
            out += c;
        }
        if (pos_ >= s_.size())
            fail("unterminated string");
        ++pos_;
        return out;
    }
    JsonValue value()
    {
        skip();
        if (pos_ >= s_.size())
            fail("missing value");
        JsonValue v;
        const char c = s_[pos_];
        if (c == '{') {
            ++pos_;
            v.kind_ = JsonValue::Kind::Object;
            if (take('}'))
                return v;
            do {
                skip();
                const std::string key = stringLiteral();
                expect(':');
                v.members_[key] = value();
            } while (take(','));
            expect('}');
        } else if (c == '[') {
            ++pos_;
            v.kind_ = JsonValue::Kind::Array;
            if (take(']'))
                return v;
            do {
                v.items_.push_back(value());
            } while (take(','));
            expect(']');
        } else if (c == '"') {
            v.kind_ = JsonValue::Kind::String;
            v.text_ = stringLiteral();
        } else if (s_.compare(pos_, 4, "true") == 0 || s_.compare(pos_, 5, "false") == 0) {
            v.kind_ = JsonValue::Kind::Bool;
            v.flag_ = c == 't';
            pos_ += v.flag_ ? 4 : 5;
        } else if (s_.compare(pos_, 4, "null") == 0) {
            pos_ += 4;
        } else {
            const char* begin = s_.c_str() + pos_;
            char* end = nullptr;
            v.value_ = std::strtod(begin, &end);
            if (end == begin)
                fail("bad number");
            v.kind_ = JsonValue::Kind::Number;
            pos_ += static_cast<size_t>(end - begin);
        }
        return v;
    }

    const std::string& s_;
    size_t pos_ = 0;
};

double JsonValue::number() const
{
    if (kind_ == Kind::Number)
        return value_;
    if (kind_ == Kind::String && text_ == "inf")
        return std::numeric_limits<double>::infinity();
    if (kind_ == Kind::String && text_ == "-inf")
        return -std::numeric_limits<double>::infinity();
    throw std::runtime_error("JSON: value is not a number");
}

const JsonValue& JsonValue::operator[](const std::string& key) const
{
    const auto it = members_.find(key);
    if (it == members_.end())
        throw std::runtime_error("JSON: no member " + key);
    return it->second;
}

JsonValue JsonValue::parse(const std::string& text)
{
    return JsonParser(text).document();
}

const JsonValue& referenceTables()
{
    static const JsonValue tables = [] {
        // OB_REFERENCE_JSON sits beside the main checkout; a worktree one level deeper finds
        // the same shared folder further up.
        std::ifstream in(OB_REFERENCE_JSON, std::ios::binary);
        std::string up = OB_SOURCE_DIR;
        for (int level = 0; level < 3 && !in; ++level) {
            up += "/..";
            in.clear();
            in.open(up + "/shared/reference/iec-tables.json", std::ios::binary);
        }
        if (!in)
            throw std::runtime_error(std::string("cannot read ") + OB_REFERENCE_JSON);
        std::ostringstream text;
        text << in.rdbuf();
        return JsonValue::parse(text.str());
    }();
    return tables;
}

} // namespace testsupport
