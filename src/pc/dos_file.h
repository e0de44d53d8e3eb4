// Text-mode files as DOS gives them: reading drops carriage returns and
// stops at Ctrl-Z; writing turns each line feed into CR LF. Paths are DOS
// paths ("d:\work\board.pdf", "p_pars_2.log"), mapped to host files by the
// machine's drives.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>

namespace pc {

struct File;

// What a host file was when it was opened: a later open of the same path
// that finds another identity found another file, or the file rewritten.
struct FileIdentity {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::uint64_t size = 0;
    std::int64_t mtime_ns = 0;
    bool operator==(const FileIdentity&) const = default;
};

// mode: "r"/"rt" to read, "w"/"wt" to create or empty and write, "a" to append.
File* fopen(const char* path, const char* mode);
int fclose(File* file);
int fgetc(File* file);  // the next byte, or -1 at the end
int feof(File* file);   // set once a read has met the end
int fputc(int ch, File* file);
int fputs(const char* text, File* file);
int fprintf(File* file, const char* format, ...) __attribute__((format(printf, 2, 3)));

// The file's identity at its open.
FileIdentity file_identity(const File* file);
// Reading found the file no longer as it was at its open: its size or
// modification time had moved, or it ended short of the size seen then.
// Reading stops there as at the end, and keeps nothing read after the change.
bool file_changed(const File* file);

// A write to a file that did not reach it (a full disk, a file on /dev/full).
// The program never looks, as it never checks a write; the host reports it.
struct WriteFault {
    std::string host_path;
    int error = 0;  // errno
};

// An open of the program's that failed (the program only says "file open
// error"): which file, and why, for the host to tell the operator.
struct OpenFault {
    std::string dos_path;
    std::string host_path;  // empty when the DOS path leads to no host file
    bool writing = false;
    std::string reason;  // "No such file or directory", ...
};

// A file the program opened to write, as the host sees it: open until the
// program closes it, so that the host can tell which files a command it
// ended early left short.
struct WrittenFile {
    std::string host_path;
    bool open = true;
};

// How DOS paths reach host files. A drive letter maps to a host folder; a
// relative path starts in the current folder. Each component is matched
// ignoring case, since boards from DOS tools are often upper-case.
class DosDrives {
public:
    void map_drive(char letter, std::filesystem::path folder);
    void set_current(std::filesystem::path folder) { current_ = std::move(folder); }
    const std::filesystem::path& current() const { return current_; }
    // Makes one DOS path open this host file instead (case ignored).
    void redirect(const std::string& dos_path, std::filesystem::path host_file);

    // The host path for a DOS path, or empty when it cannot be mapped (no
    // such drive, a ".." component).
    std::filesystem::path resolve(const std::string& dos_path) const;
    // Why resolve() finds no host file for `dos_path`.
    std::string unmapped_reason(const std::string& dos_path) const;

private:
    std::map<char, std::filesystem::path> drives_;
    std::map<std::string, std::filesystem::path> redirects_;
    std::filesystem::path current_ = ".";
};

}  // namespace pc
