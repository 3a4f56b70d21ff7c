#include "results/result_file.h"

#include <cerrno>
#include <utility>

#include "platform/console.h"
#include "results/text_format.h"

ResultFile::ResultFile(ResultFile&& other) noexcept
{
    *this = std::move(other);
}

ResultFile& ResultFile::operator=(ResultFile&& other) noexcept
{
    if (this != &other) {
        close();
        file_ = std::exchange(other.file_, kInvalidHandle);
        baseName_ = std::move(other.baseName_);
        name_ = std::move(other.name_);
        header_ = std::move(other.header_);
        headerLines_ = other.headerLines_;
        lineCount_ = other.lineCount_;
        lineLimit_ = other.lineLimit_;
        partNumber_ = other.partNumber_;
        writeFailed_ = other.writeFailed_;
    }
    return *this;
}

bool ResultFile::open(const std::string& name)
{
    close();
    baseName_ = name;
    header_.clear();
    return openPart(0);
}

void ResultFile::continueInParts(uint32_t lines, uint32_t& partNumber)
{
    lineLimit_ = lines;
    partNumber_ = &partNumber;
}

bool ResultFile::openPart(uint32_t part)
{
    name_ = baseName_;
    if (part > 0 && name_.size() >= 4) {
        name_.resize(name_.size() - 4);
        appendFormat(name_, "_%u.csv", part);
    }
    lineCount_ = 0;
    writeFailed_ = false;
    // Opening for writing cuts an existing file to length 0, so no stale tail survives.
    file_ = openFile(name_.c_str(), FileAccess::Write);
    if (file_ == kInvalidHandle) {
        consolePrint("Unable to open %s : %u\r\n", name_.c_str(), static_cast<unsigned>(lastError()));
        return false;
    }
    return true;
}

bool ResultFile::writeText(const std::string& text)
{
    if (file_ == kInvalidHandle)
        return false;
    const int64_t written = writeFile(file_, text.data(), text.size());
    if (written == static_cast<int64_t>(text.size()))
        return true;
    // A short write without an error code is a full disk.
    if (!writeFailed_)
        consolePrint("Unable to write %s : %u\r\n", name_.c_str(),
                     static_cast<unsigned>(written < 0 ? -written : ENOSPC));
    writeFailed_ = true;
    return false;
}

bool ResultFile::writeHeader(std::string header, uint32_t headerLines)
{
    header_ = std::move(header);
    headerLines_ = headerLines;
    if (!writeText(header_))
        return false;
    lineCount_ = headerLines_;
    return true;
}

bool ResultFile::writeRow(const std::string& text)
{
    if (file_ == kInvalidHandle)
        return false;
    const bool written = writeText(text);
    if (lineLimit_ != 0 && ++lineCount_ >= lineLimit_) {
        closeFile(file_);
        ++*partNumber_;
        // A header not written yet is not written to the part either.
        if (openPart(*partNumber_) && !header_.empty() && writeText(header_))
            lineCount_ = headerLines_;
    }
    return written;
}

void ResultFile::close()
{
    closeFile(file_);
}
