/*
 * Buffers stream output and hands it to a descriptor, remembering the first failure until the next
 * successful open. A full buffer, a flush and a close all go through drain(), which empties the
 * buffer whether or not the write worked.
 */
#include "files/output_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace files {

OutputFile::~OutputFile() { close(); }

bool OutputFile::open(const std::string& path, std::string& error) {
    // Any file still open is flushed and closed first, before its descriptor is overwritten.
    close();
    fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NONBLOCK, 0666);
    if (fd_ < 0) {
        error = open_reason(path, errno);
        return false;
    }
    error_ = 0;
    reason_.clear();
    setp(buffer_.data(), buffer_.data() + buffer_.size());
    return true;
}

bool OutputFile::close() {
    // A repeated close still reports the earlier outcome, since the error outlives the descriptor.
    if (fd_ < 0) return error_ == 0;
    drain();
    if (::close(fd_) != 0 && error_ == 0) {
        error_ = errno;
        reason_ = std::strerror(errno);
    }
    fd_ = -1;
    setp(nullptr, nullptr);
    return error_ == 0;
}

// Writes the bytes held. After a failure the rest is dropped: a trace with
// a gap in it would mislead more than one that stops.
bool OutputFile::drain() {
    WriteFailure failure;
    if (error_ == 0 &&
        !write_patiently(fd_, std::string_view(pbase(), pptr() - pbase()), patience_, failure)) {
        error_ = failure.code;
        reason_ = failure.reason;
    }
    setp(buffer_.data(), buffer_.data() + buffer_.size());
    return error_ == 0;
}

OutputFile::int_type OutputFile::overflow(int_type ch) {
    // The descriptor check comes first because drain() would hand a closed stream its buffer back.
    if (fd_ < 0 || !drain()) return traits_type::eof();
    if (!traits_type::eq_int_type(ch, traits_type::eof())) {
        *pptr() = traits_type::to_char_type(ch);
        pbump(1);
    }
    return traits_type::not_eof(ch);
}

int OutputFile::sync() { return fd_ >= 0 && drain() ? 0 : -1; }

}  // namespace files
