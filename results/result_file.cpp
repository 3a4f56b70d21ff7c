/*
 * Wraps one output file and its numbered continuation parts. open resets the failure and opens
 * part 0 under the base name, and writeHeader keeps the header for repeats. writeRow counts lines;
 * at the limit set by continueInParts it closes the file, raises the shared part number and opens
 * the next part with the header again. Every failure is folded into failure_, and a write failure
 * is printed once per part file.
 */
#include "results/result_file.h"

#include <cerrno>
#include <utility>

#include "platform/console.h"
#include "results/text_format.h"

// The default members give an empty file that the assignment then takes over.
ResultFile::ResultFile(ResultFile&& other) noexcept
{
    *this = std::move(other);
}

ResultFile& ResultFile::operator=(ResultFile&& other) noexcept
{
    if (this != &other) {
        static_cast<void>(close());
        // std::exchange leaves the source with no handle, so its destructor cannot close the moved
        // file.
        file_ = std::exchange(other.file_, kInvalidHandle);
        baseName_ = std::move(other.baseName_);
        name_ = std::move(other.name_);
        header_ = std::move(other.header_);
        headerLines_ = other.headerLines_;
        lineCount_ = other.lineCount_;
        lineLimit_ = other.lineLimit_;
        partNumber_ = other.partNumber_;
        writeFailed_ = other.writeFailed_;
        failure_ = std::move(other.failure_);
    }
    return *this;
}

Status ResultFile::open(const std::string& name)
{
    // A failed close of the previous file is printed here, but the reset below clears it from
    // failure_.
    static_cast<void>(close());
    baseName_ = name;
    header_.clear();
    failure_ = Status::ok();
    return openPart(0);
}

void ResultFile::continueInParts(uint32_t lines, uint32_t& partNumber)
{
    lineLimit_ = lines;
    partNumber_ = &partNumber;
}

Status ResultFile::openPart(uint32_t part)
{
    name_ = baseName_;
    // Part 0 keeps the base name. Part 3 of "x_LEQ.csv" drops the last four characters and becomes
    // "x_LEQ_3.csv", so the name is assumed to end in ".csv".
    if (part > 0 && name_.size() >= 4) {
        name_.resize(name_.size() - 4);
        appendFormat(name_, "_%u.csv", part);
    }
    lineCount_ = 0;
    writeFailed_ = false;
    // Opening for writing cuts an existing file to length 0, so no stale tail survives.
    const Status opened = openFile(name_.c_str(), FileAccess::Write, file_);
    if (opened.isOk())
        return opened;
    Status failed = Status::ioError("Unable to open " + name_, opened.errorNumber());
    consolePrint("%s : %s\r\n", failed.message().c_str(), errorText(failed.errorNumber()).c_str());
    failure_.update(failed);
    return failed;
}

Status ResultFile::writeFailed(int errnum)
{
    Status failed = Status::ioError("Unable to write " + name_, errnum);
    // writeFailed_ is reset by openPart, so each part prints its first write failure.
    if (!writeFailed_)
        consolePrint("%s : %s\r\n", failed.message().c_str(), errorText(errnum).c_str());
    writeFailed_ = true;
    failure_.update(failed);
    return failed;
}

Status ResultFile::writeText(const std::string& text)
{
    if (file_ == kInvalidHandle)
        return Status::ioError("Unable to write " + name_, EBADF);   // said when the open failed
    const Status written = writeFile(file_, text.data(), text.size());
    return written.isOk() ? written : writeFailed(written.errorNumber());
}

Status ResultFile::writeHeader(std::string header, uint32_t headerLines)
{
    header_ = std::move(header);
    headerLines_ = headerLines;
    const Status written = writeText(header_);
    if (written.isOk())
        lineCount_ = headerLines_;
    return written;
}

Status ResultFile::writeRow(const std::string& text)
{
    // With no file open, the write fails without counting a line or starting a part.
    if (file_ == kInvalidHandle)
        return writeText(text);
    const Status written = writeText(text);
    // The line is counted even when the write failed. With 21 header lines and a limit of 22, the
    // first row brings lineCount_ to 22 and starts the next part.
    if (lineLimit_ != 0 && ++lineCount_ >= lineLimit_) {
        static_cast<void>(close());   // its failure is kept and said
        // A nonzero lineLimit_ is set only by continueInParts, which also sets partNumber_.
        ++*partNumber_;
        // A header not written yet is not written to the part either.
        if (openPart(*partNumber_).isOk() && !header_.empty() && writeText(header_).isOk())
            lineCount_ = headerLines_;
    }
    return written;
}

Status ResultFile::close()
{
    const Status closed = closeFile(file_);
    // A failed close is recorded and printed as a failed write of the current name.
    return closed.isOk() ? closed : writeFailed(closed.errorNumber());
}
