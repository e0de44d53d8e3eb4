// A file written as a stream (a trace, a record of frames) that keeps the
// reason of the first write that failed, so that a full disk or a file on
// /dev/full is reported with its cause instead of ending quietly short.
#pragma once

#include <array>
#include <streambuf>
#include <string>

namespace files {

class OutputFile : public std::streambuf {
public:
    OutputFile() = default;
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;
    ~OutputFile() override;

    // Creates the file or empties it. On failure returns false and sets
    // `error` to strerror's text.
    bool open(const std::string& path, std::string& error);
    bool is_open() const { return fd_ >= 0; }
    // Writes what is held and closes the file; false if any write failed.
    bool close();
    // The errno of the first write that failed (once failed, nothing more is
    // written), or 0.
    int error() const { return error_; }

protected:
    int_type overflow(int_type ch) override;
    int sync() override;

private:
    bool drain();

    int fd_ = -1;
    int error_ = 0;
    std::array<char, 8192> buffer_{};
};

}  // namespace files
