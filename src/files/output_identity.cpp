#include "files/output_identity.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>

#include "files/symlinks.h"

namespace files {

namespace {

namespace fs = std::filesystem;

// What a name stands for: a regular file by its device and inode, or an
// entry not made yet by its folder's device and inode and its own name.
struct FileKey {
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
    std::string name;  // of the entry not made yet
};

// Nothing for a device, a FIFO, a folder or a name whose folder is not
// there: none of them is a file that a write could destroy.
std::optional<FileKey> key_of(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0) {
        if (!S_ISREG(st.st_mode)) return std::nullopt;
        return FileKey{true, st.st_dev, st.st_ino, {}};
    }
    const fs::path target = resolve_links(path).path;
    const fs::path folder = target.parent_path().empty() ? fs::path(".") : target.parent_path();
    if (::stat(folder.c_str(), &st) != 0) return std::nullopt;
    return FileKey{false, st.st_dev, st.st_ino, target.filename().string()};
}

bool same_ignoring_case(const std::string& a, const std::string& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
    });
}

bool same_file(const NamedFile& a, const NamedFile& b) {
    const std::optional<FileKey> ka = key_of(a.path), kb = key_of(b.path);
    if (!ka || !kb || ka->exists != kb->exists || ka->device != kb->device || ka->inode != kb->inode)
        return false;
    if (ka->exists) return true;
    return ka->name == kb->name || ((a.any_case || b.any_case) && same_ignoring_case(ka->name, kb->name));
}

std::string clash(const NamedFile& output, const NamedFile& other) {
    return output.role + " " + output.path + " is the same file as " + other.role + " " + other.path;
}

}  // namespace

std::string clashing_files(const std::vector<NamedFile>& outputs, const std::vector<NamedFile>& others) {
    for (std::size_t i = 0; i < outputs.size(); ++i) {
        for (const NamedFile& other : others)
            if (same_file(outputs[i], other)) return clash(outputs[i], other);
        for (std::size_t j = 0; j < i; ++j)
            if (same_file(outputs[i], outputs[j])) return clash(outputs[i], outputs[j]);
    }
    return {};
}

std::string write_refusal(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode)) return "is a folder";
        return ::access(path.c_str(), W_OK) == 0 ? std::string() : std::strerror(errno);
    }
    if (errno != ENOENT) return std::strerror(errno);
    const fs::path target = resolve_links(path).path;
    const fs::path folder = target.parent_path().empty() ? fs::path(".") : target.parent_path();
    return ::access(folder.c_str(), W_OK | X_OK) == 0 ? std::string() : std::strerror(errno);
}

}  // namespace files
