// The web face's settings: where its pages are served (--web, and
// --web-view-only for a page that only watches) and the steering page's
// token, which is kept only in a settings file that others cannot read.
#pragma once

#include <string>
#include <vector>

#include "settings/settings_file.h"

namespace host {

struct Options;

std::string set_web(Options& o, const std::string& address);
std::string set_web_view_only(Options& o, const std::string& address);
std::string set_web_token(Options& o, const std::string& token);

// Why the command line may not carry a web token (every user of the
// machine may read a process's arguments); empty when it does not.
std::string web_token_on_command_line(const std::vector<std::string>& args);

// Why `file`, which sets a web token, cannot be trusted with it: others
// than its owner may read it. Empty when it sets none or is kept private.
std::string web_token_file_refusal(const SettingsFile& file);

}  // namespace host
