// A file written as a stream (a trace, a record of frames) that keeps the
// reason of the first write that failed, so that a full disk or a file on
// /dev/full is reported with its cause instead of ending quietly short.
// A FIFO is opened and written without blocking (see stream_file.h): one
// that no process reads is refused at once, and a reader that stops taking
// the bytes is given up once the program is being ended.
#pragma once

#include <array>
#include <streambuf>
#include <string>

#include "files/stream_file.h"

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
    // The same in words (strerror's text, or why the reader was given up).
    const std::string& reason() const { return reason_; }
    // How long a write waits for a reader that does not take its bytes
    // (by default, as long as the reader does).
    void set_patience(Patience patience) { patience_ = std::move(patience); }

protected:
    int_type overflow(int_type ch) override;
    int sync() override;

private:
    bool drain();

    int fd_ = -1;
    int error_ = 0;
    std::string reason_;
    Patience patience_;
    std::array<char, 8192> buffer_{};
};

}  // namespace files
