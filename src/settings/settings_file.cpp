#include "settings/settings_file.h"

#include <ini.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

namespace host {

namespace {

// Far more than any settings file holds: a path that names an endless
// stream (a device, a FIFO fed forever with comments) ends there instead of
// holding the program at its start.
constexpr std::size_t settings_limit_bytes = 64 * 1024;

// The one reading of a file: its lines counted as the reader hands them to
// inih, so that the handler knows the line it is called for, and the first
// fault of ours (a line too long for inih's buffer, a section heading, a
// line the handler refused) with its number.
struct Reading {
    std::FILE* file = nullptr;
    SettingsFile* out = nullptr;
    int line = 0;
    std::size_t bytes = 0;
    int fault_line = 0;
    std::string fault;

    void refuse(const std::string& reason) {
        if (fault_line != 0) return;
        fault_line = line;
        fault = reason;
    }
};

bool is_section_heading(const char* text) {
    while (*text == ' ' || *text == '\t') ++text;
    return *text == '[';
}

// inih's own reading would cut a line longer than its buffer into pieces
// and count each as a line; this reader stops there instead, as at every
// other fault, so that what follows is not read as settings.
char* read_line(char* buffer, int size, void* stream) {
    Reading& r = *static_cast<Reading*>(stream);
    if (r.fault_line != 0 || !std::fgets(buffer, size, r.file)) return nullptr;
    ++r.line;
    const std::size_t length = std::strlen(buffer);
    r.bytes += length;
    const bool whole = (length > 0 && buffer[length - 1] == '\n') || std::feof(r.file);
    if (r.bytes > settings_limit_bytes)
        r.refuse("a settings file is at most " + std::to_string(settings_limit_bytes) + " bytes long");
    else if (!whole)
        r.refuse("line too long (at most " + std::to_string(size - 3) + " characters)");
    else if (is_section_heading(buffer))
        r.refuse("a settings file has no [sections]: every line is 'name = value'");
    return r.fault_line != 0 ? nullptr : buffer;
}

int take_line(void* user, const char*, const char* name, const char* value) {
    Reading& r = *static_cast<Reading*>(user);
    if (*name == '\0') {
        r.refuse("a line 'name = value' needs its name");
        return 0;
    }
    r.out->settings.push_back({name, value ? value : "", r.line});
    return 1;
}

// How this program's settings are written: a line starting with blanks is
// a line of its own (not the rest of the one before), "#" after a blank
// starts a comment as at the start of a line, and the first bad line ends
// the reading. These are the library's run-time settings, set the same
// way before every reading.
void set_up_reader() {
    static char inline_comments[] = "#";
    ini_allow_multiline = false;
    ini_inline_comment_prefixes = inline_comments;
    ini_stop_on_first_error = true;
}

std::string at_line(const std::string& path, int line, const std::string& reason) {
    return path + ":" + std::to_string(line) + ": " + reason;
}

bool missing(int error) { return error == ENOENT || error == ENOTDIR; }

}  // namespace

std::string usual_settings_path(const char* xdg_config_home, const char* home) {
    if (xdg_config_home && xdg_config_home[0] == '/')
        return std::string(xdg_config_home) + "/plotter/plotter.conf";
    if (home && home[0] != '\0') return std::string(home) + "/.config/plotter/plotter.conf";
    return {};
}

SettingsFile read_settings_file(const std::string& path, bool must_exist) {
    SettingsFile result;
    const auto cannot_read = [&](int error) {
        result.error = "cannot read the settings file '" + path + "': " + std::strerror(error);
        return result;
    };
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        if (missing(errno) && !must_exist) return result;
        return cannot_read(errno);
    }
    if (S_ISDIR(st.st_mode)) return cannot_read(EISDIR);
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "r"), std::fclose);
    if (!file) return cannot_read(errno);
    result.path = path;
    Reading reading;
    reading.file = file.get();
    reading.out = &result;
    set_up_reader();
    const int first_bad = ini_parse_stream(read_line, &reading, take_line, &reading);
    if (std::ferror(file.get())) return cannot_read(EIO);
    if (first_bad > 0 && (reading.fault_line == 0 || first_bad < reading.fault_line))
        result.error = at_line(path, first_bad, "expected 'name = value' (or a '#' comment)");
    else if (reading.fault_line != 0)
        result.error = at_line(path, reading.fault_line, reading.fault);
    else if (first_bad < 0)
        return cannot_read(ENOMEM);
    if (!result.error.empty()) result.settings.clear();
    return result;
}

std::string setting_error(const SettingsFile& file, const Setting& setting, const std::string& reason) {
    return at_line(file.path, setting.line, reason);
}

}  // namespace host
