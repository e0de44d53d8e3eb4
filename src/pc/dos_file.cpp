#include "pc/dos_file.h"

#include <algorithm>
#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <string>
#include <system_error>
#include <vector>

#include "pc/format.h"
#include "pc/machine.h"

namespace pc {

struct File {
    std::FILE* host;
    bool text;
    bool at_end;
};

namespace {

constexpr int ctrl_z = 26;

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

File* fopen(const char* path, const char* mode) {
    std::filesystem::path host = machine().drives.resolve(path);
    if (host.empty()) return nullptr;
    const std::string m = mode;
    // Only a plain file is read: a folder would read as empty, a FIFO or a
    // device could block the program or never end.
    std::error_code ec;
    if (m.find('r') != std::string::npos && !std::filesystem::is_regular_file(host, ec)) return nullptr;
    const char* host_mode = m.find('r') != std::string::npos   ? "rb"
                            : m.find('a') != std::string::npos ? "ab"
                                                               : "wb";
    std::FILE* f = std::fopen(host.c_str(), host_mode);
    if (!f) return nullptr;
    return new File{f, m.find('b') == std::string::npos, false};
}

int fclose(File* file) {
    if (!file) return -1;
    int rc = std::fclose(file->host);
    delete file;
    return rc == 0 ? 0 : -1;
}

int fgetc(File* file) {
    if (file->at_end) return -1;
    for (;;) {
        int c = std::fgetc(file->host);
        if (c == EOF || (file->text && c == ctrl_z)) {
            file->at_end = true;
            return -1;
        }
        if (file->text && c == '\r') continue;
        return c;
    }
}

int feof(File* file) { return file->at_end ? 1 : 0; }

int fputc(int ch, File* file) {
    if (file->text && ch == '\n' && std::fputc('\r', file->host) == EOF) return -1;
    return std::fputc(ch, file->host) == EOF ? -1 : (ch & 0xFF);
}

int fputs(const char* text, File* file) {
    for (const char* p = text; *p; ++p)
        if (fputc(static_cast<unsigned char>(*p), file) < 0) return -1;
    return 0;
}

int fprintf(File* file, const char* format, ...) {
    va_list args;
    va_start(args, format);
    const std::string text = vformat(format, args);
    va_end(args);
    for (char c : text)
        if (fputc(static_cast<unsigned char>(c), file) < 0) return -1;
    return static_cast<int>(text.size());
}

}  // namespace pc
