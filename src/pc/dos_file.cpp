#include "pc/dos_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <system_error>
#include <vector>

#include "base/format.h"
#include "pc/host_turn.h"
#include "pc/machine.h"

namespace pc {

// Reading goes through the file's own chunk, not the host stream's buffer,
// so that the file can be looked at after every read from the host.
struct File {
    std::FILE* host = nullptr;
    std::string host_path;
    bool writing = false;
    std::size_t written = 0;    // its place in the machine's written files
    bool write_failed = false;  // told to the machine once
    bool text = true;
    bool at_end = false;
    FileIdentity opened;
    bool changed = false;
    std::uint64_t taken = 0;  // bytes read from the host file
    std::vector<unsigned char> chunk;
    std::size_t next = 0;  // the next byte of the chunk
};

namespace {

constexpr int ctrl_z = 26;
constexpr std::size_t read_chunk = 4096;
// A file this long read without a turn for the host would keep a signal
// waiting for seconds (a large board of lines that plot nothing).
constexpr std::uint64_t bytes_between_turns = 64 * 1024;

bool identity_of(int fd, FileIdentity& identity) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) return false;
    identity = {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino),
                static_cast<std::uint64_t>(st.st_size),
                static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec};
    return true;
}

// Takes the next chunk of the host file; false at its end. The file is
// looked at after each read: when its size or time has moved since the
// open, the bytes just read may come from another version of it, and are
// dropped. An end before the size seen at open is a change too (the file
// was cut, or could not be read further).
bool refill(File& file) {
    const int fd = ::fileno(file.host);
    file.chunk.resize(read_chunk);
    file.next = 0;
    ssize_t got = 0;
    do got = ::read(fd, file.chunk.data(), file.chunk.size());
    while (got < 0 && errno == EINTR);
    FileIdentity now;
    const bool same = identity_of(fd, now) && now == file.opened;
    if (got > 0 && same) {
        if (file.taken / bytes_between_turns !=
            (file.taken + static_cast<std::uint64_t>(got)) / bytes_between_turns)
            busy_turn();
        file.taken += static_cast<std::uint64_t>(got);
        file.chunk.resize(static_cast<std::size_t>(got));
        return true;
    }
    file.chunk.clear();
    file.changed = !same || file.taken != file.opened.size;
    return false;
}

// The first write that fails on a file is kept for the host to report.
void note_write_fault(File& file) {
    if (file.write_failed) return;
    file.write_failed = true;
    machine().write_faults.push_back({file.host_path, errno != 0 ? errno : EIO});
}

std::string lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

std::string normalised(const std::string& dos_path) {
    std::string s = lower(dos_path);
    std::replace(s.begin(), s.end(), '/', '\\');
    return s;
}

std::vector<std::string> components(const std::string& path) {
    std::vector<std::string> parts;
    std::string part;
    for (char c : path) {
        if (c == '\\' || c == '/') {
            if (!part.empty()) parts.push_back(part);
            part.clear();
        } else {
            part += c;
        }
    }
    if (!part.empty()) parts.push_back(part);
    return parts;
}

// The entry of `folder` whose name equals `name` ignoring case; `name`
// itself when there is none (a file about to be created).
std::string match_entry(const std::filesystem::path& folder, const std::string& name) {
    std::error_code ec;
    if (std::filesystem::exists(folder / name, ec)) return name;
    const std::string wanted = lower(name);
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
        std::string entry_name = entry.path().filename().string();
        if (lower(entry_name) == wanted) return entry_name;
    }
    return name;
}

}  // namespace

void DosDrives::map_drive(char letter, std::filesystem::path folder) {
    drives_[static_cast<char>(std::tolower(static_cast<unsigned char>(letter)))] = std::move(folder);
}

void DosDrives::redirect(const std::string& dos_path, std::filesystem::path host_file) {
    redirects_[normalised(dos_path)] = std::move(host_file);
}

std::filesystem::path DosDrives::resolve(const std::string& dos_path) const {
    if (auto it = redirects_.find(normalised(dos_path)); it != redirects_.end()) return it->second;
    std::filesystem::path folder = current_;
    std::string rest = dos_path;
    if (rest.size() >= 2 && rest[1] == ':') {
        auto drive = drives_.find(static_cast<char>(std::tolower(static_cast<unsigned char>(rest[0]))));
        if (drive == drives_.end()) return {};
        folder = drive->second;
        rest = rest.substr(2);
    }
    std::vector<std::string> parts = components(rest);
    if (parts.empty()) return {};
    for (const std::string& part : parts) {
        if (part == "..") return {};  // a DOS path never leaves its drive's folder
        if (part == ".") continue;
        folder /= match_entry(folder, part);
    }
    return folder;
}

std::string DosDrives::unmapped_reason(const std::string& dos_path) const {
    if (dos_path.size() >= 2 && dos_path[1] == ':' &&
        !drives_.count(static_cast<char>(std::tolower(static_cast<unsigned char>(dos_path[0])))))
        return std::string("drive ") +
               static_cast<char>(std::toupper(static_cast<unsigned char>(dos_path[0]))) +
               ": is not mapped to a folder";
    if (components(dos_path.size() >= 2 && dos_path[1] == ':' ? dos_path.substr(2) : dos_path).empty())
        return "it names no file";
    return "a DOS path may not leave its drive's folder ('..')";
}

namespace {

// The open fails: the host is told which file and why; the program gets
// nothing, as from DOS.
File* open_failed(const char* path, const std::filesystem::path& host, bool writing, std::string reason) {
    machine().open_faults.push_back({path, host.string(), writing, std::move(reason)});
    return nullptr;
}

// Only a plain file is read: a folder would read as empty, a FIFO or a
// device could block the program or never end. Empty when it is one.
std::string not_readable(const std::filesystem::path& host) {
    struct stat st {};
    if (::stat(host.c_str(), &st) != 0) return std::strerror(errno);
    if (S_ISDIR(st.st_mode)) return "it is a folder, not a file";
    if (!S_ISREG(st.st_mode)) return "it is not a plain file";
    return {};
}

}  // namespace

File* fopen(const char* path, const char* mode) {
    const DosDrives& drives = machine().drives;
    std::filesystem::path host = drives.resolve(path);
    const std::string m = mode;
    const bool reading = m.find('r') != std::string::npos;
    if (host.empty()) return open_failed(path, host, !reading, drives.unmapped_reason(path));
    const char* host_mode = reading ? "rb" : m.find('a') != std::string::npos ? "ab" : "wb";
    FilesAside& aside = machine().aside;
    const std::filesystem::path opened =
        reading ? aside.for_reading(host) : aside.for_writing(host, host_mode[0] == 'a');
    if (std::string reason = reading ? not_readable(opened) : std::string(); !reason.empty())
        return open_failed(path, host, false, reason);
    std::FILE* f = std::fopen(opened.c_str(), host_mode);
    if (!f) return open_failed(path, host, !reading, std::strerror(errno));
    FileIdentity identity;
    if (!identity_of(::fileno(f), identity)) {
        const int error = errno;
        std::fclose(f);
        return open_failed(path, host, !reading, std::strerror(error));
    }
    File* file = new File;
    file->host = f;
    file->host_path = host.string();
    file->writing = host_mode[0] != 'r';
    file->text = m.find('b') == std::string::npos;
    file->opened = identity;
    if (file->writing) {
        file->written = machine().written_files.size();
        machine().written_files.push_back({file->host_path});
    }
    return file;
}

int fclose(File* file) {
    if (!file) return -1;
    errno = 0;
    int rc = std::fclose(file->host);
    if (rc != 0 && file->writing) note_write_fault(*file);
    if (file->writing && file->written < machine().written_files.size())
        machine().written_files[file->written].open = false;
    delete file;
    return rc == 0 ? 0 : -1;
}

int fgetc(File* file) {
    if (file->at_end) return -1;
    for (;;) {
        if (file->next == file->chunk.size() && !refill(*file)) {
            file->at_end = true;
            return -1;
        }
        const int c = file->chunk[file->next++];
        if (file->text && c == ctrl_z) {
            file->at_end = true;
            return -1;
        }
        if (file->text && c == '\r') continue;
        return c;
    }
}

int feof(File* file) { return file->at_end ? 1 : 0; }

FileIdentity file_identity(const File* file) { return file->opened; }

bool file_changed(const File* file) { return file->changed; }

int fputc(int ch, File* file) {
    errno = 0;
    const bool written = (!file->text || ch != '\n' || std::fputc('\r', file->host) != EOF) &&
                         std::fputc(ch, file->host) != EOF;
    if (!written) {
        note_write_fault(*file);
        return -1;
    }
    return ch & 0xFF;
}

int fputs(const char* text, File* file) {
    for (const char* p = text; *p; ++p)
        if (fputc(static_cast<unsigned char>(*p), file) < 0) return -1;
    return 0;
}

int fprintf(File* file, const char* format, ...) {
    va_list args;
    va_start(args, format);
    const std::string text = base::vformat(format, args);
    va_end(args);
    for (char c : text)
        if (fputc(static_cast<unsigned char>(c), file) < 0) return -1;
    return static_cast<int>(text.size());
}

}  // namespace pc
