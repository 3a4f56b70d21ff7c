// What the level meter's configuration tells its caller: ok, or why the settings cannot be used.
// The library's own, small: it depends on nothing of the program.
#pragma once

#include <string>
#include <utility>

namespace Sonalib {

class [[nodiscard]] Status {
public:
    Status() = default;   // ok
    static Status ok() { return Status(); }
    // what: the setting refused ("unknown time weighting", "edge beyond Nyquist").
    static Status invalidSetting(std::string what) { return Status(std::move(what)); }

    bool isOk() const { return !failed_; }
    const std::string& message() const { return message_; }

private:
    explicit Status(std::string message) : failed_(true), message_(std::move(message)) {}

    bool failed_ = false;
    std::string message_;
};

} // namespace Sonalib
