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

// What a name stands for: a regular file by its device and inode, and the
// entry it is (or will be) by its folder's device and inode and its name.
struct FileKey {
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
    dev_t folder_device = 0;
    ino_t folder_inode = 0;
    std::string name;
};

// Nothing for a device, a FIFO, a folder or a name whose folder is not
// there: none of them is a file that a write could destroy.
std::optional<FileKey> key_of(const std::string& path) {
    FileKey key;
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0) {
        if (!S_ISREG(st.st_mode)) return std::nullopt;
        key = {true, st.st_dev, st.st_ino, 0, 0, {}};
    }
    const fs::path target = resolve_links(path).path;
    const fs::path folder = target.parent_path().empty() ? fs::path(".") : target.parent_path();
    if (::stat(folder.c_str(), &st) != 0) return key.exists ? std::optional(key) : std::nullopt;
    key.folder_device = st.st_dev;
    key.folder_inode = st.st_ino;
    key.name = target.filename().string();
    return key;
}

bool same_ignoring_case(const std::string& a, const std::string& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
    });
}

// A file not made yet is the same as one that a name matched ignoring case
// finds once it is made.
bool same_file(const NamedFile& a, const NamedFile& b) {
    const std::optional<FileKey> ka = key_of(a.path), kb = key_of(b.path);
    if (!ka || !kb) return false;
    if (ka->exists && kb->exists) return ka->device == kb->device && ka->inode == kb->inode;
    if (ka->folder_device != kb->folder_device || ka->folder_inode != kb->folder_inode || ka->name.empty())
        return false;
    if (a.any_case || b.any_case) return same_ignoring_case(ka->name, kb->name);
    return !ka->exists && !kb->exists && ka->name == kb->name;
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
