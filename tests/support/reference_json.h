// A small JSON reader for the reference tables of the acoustics standards (tests only).
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace testsupport {

// One JSON value. Numbers are doubles; the strings "inf" and "-inf" read as infinities
// through number(), since the tables mark open limits that way.
class JsonValue {
public:
    enum class Kind { Null, Bool, Number, String, Array, Object };

    Kind kind() const { return kind_; }
    double number() const;                               // throws std::runtime_error if not a number
    const std::string& string() const { return text_; }
    const std::vector<JsonValue>& array() const { return items_; }
    const JsonValue& operator[](const std::string& key) const;   // throws if missing
    const JsonValue& operator[](size_t index) const { return items_.at(index); }
    size_t size() const { return kind_ == Kind::Object ? members_.size() : items_.size(); }
    bool has(const std::string& key) const { return members_.count(key) != 0; }

    // Parses a whole document; throws std::runtime_error with the offset on malformed input.
    static JsonValue parse(const std::string& text);

private:
    friend class JsonParser;
    Kind kind_ = Kind::Null;
    bool flag_ = false;
    double value_ = 0.0;
    std::string text_;
    std::vector<JsonValue> items_;
    std::map<std::string, JsonValue> members_;
};

// The reference tables (OB_REFERENCE_JSON), parsed once.
const JsonValue& referenceTables();

} // namespace testsupport
