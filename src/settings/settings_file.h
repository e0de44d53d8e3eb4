// The settings file, where the operator keeps the options of every run (the
// serial device, the drives, the board, ...): the long options as
// "name = value" lines, "#" starting a comment, read with inih. Where it is
// looked for, and its lines in order with their numbers.
#pragma once

#include <string>
#include <vector>

namespace host {

// One "name = value" line, as written (blanks around both taken off).
struct Setting {
    std::string name;
    std::string value;
    int line = 0;
};

struct SettingsFile {
    std::string path;  // empty: no file was read
    std::vector<Setting> settings;
    std::string error;  // "PATH:LINE: reason", or why the file cannot be read
};

// $XDG_CONFIG_HOME/plotter/plotter.conf, or ~/.config/plotter/plotter.conf
// when XDG_CONFIG_HOME is not set (or not an absolute path, which the
// convention ignores); empty without a home folder either. Either may be null.
std::string usual_settings_path(const char* xdg_config_home, const char* home);

// Reads the file at `path`. A file that is not there has no settings,
// unless `must_exist` (the operator named it); every other failure to read
// it, and the first bad line, is an error.
SettingsFile read_settings_file(const std::string& path, bool must_exist);

// "PATH:LINE: reason", for a line whose value is refused.
std::string setting_error(const SettingsFile& file, const Setting& setting, const std::string& reason);

}  // namespace host
