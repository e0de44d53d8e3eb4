// Writing a whole buffer to a descriptor, however the kernel splits it and
// whatever signal comes in between (EINTR).
#pragma once

#include <cstddef>
#include <string_view>

namespace base {

// True once every byte is written; false at the first error, with errno
// set (EIO for a write that took nothing).
bool write_all(int fd, const void* data, std::size_t size);
inline bool write_all(int fd, std::string_view bytes) { return write_all(fd, bytes.data(), bytes.size()); }

}  // namespace base
