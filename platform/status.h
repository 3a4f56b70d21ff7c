// What a fallible call tells its caller: ok, or what failed (a code, the error number when the
// system said why, and a message naming what failed). Nothing printed where it is made: the
// caller decides what follows and who says it.
#pragma once

#include <string>
#include <utility>

class [[nodiscard]] Status {
public:
    enum class Code {
        Ok,
        IoError,   // a system call failed; errorNumber() says why
        Aborted,   // the work stopped early: a standard exception (memory, container length)
    };

    Status() = default;   // ok
    static Status ok() { return Status(); }
    // what: what failed, as its message begins ("Unable to write /out/Night 1.csv"); errnum: errno.
    static Status ioError(std::string what, int errnum) { return Status(Code::IoError, errnum, std::move(what)); }
    static Status aborted(std::string what) { return Status(Code::Aborted, 0, std::move(what)); }

    bool isOk() const { return code_ == Code::Ok; }
    Code code() const { return code_; }
    int errorNumber() const { return errorNumber_; }   // 0 when the system gave none
    const std::string& message() const { return message_; }

    // Keeps the first failure: this one when it failed already, else other.
    void update(const Status& other)
    {
        if (isOk())
            *this = other;
    }

private:
    Status(Code code, int errnum, std::string message)
        : code_(code), errorNumber_(errnum), message_(std::move(message))
    {
    }

    Code code_ = Code::Ok;
    int errorNumber_ = 0;
    std::string message_;
};

// The system's text for an error number ("No space left on device").
std::string errorText(int errnum);
