/*
 * Checks the web options before they go into Options, and checks where a web token came from. Each
 * function answers with an empty string when it has no objection, otherwise with the text to show;
 * a setter that refuses leaves the old value in place.
 */
#include "settings/web_settings.h"

#include <sys/stat.h>

#include <algorithm>

#include "settings/options.h"
#include "web/access_token.h"
#include "web/web_address.h"

namespace host {

namespace {

// The parse serves only as a check: what is stored is the text as given, and `into` changes only
// once it has passed.
std::string checked_address(const char* option, const std::string& text, std::string& into) {
    std::string error;
    if (!web::parse_web_address(text, error)) return std::string("--") + option + ": " + error;
    into = text;
    return {};
}

}  // namespace

std::string set_web(Options& o, const std::string& address) { return checked_address("web", address, o.web); }

std::string set_web_view_only(Options& o, const std::string& address) {
    return checked_address("web-view-only", address, o.web_view_only);
}

std::string set_web_token(Options& o, const std::string& token) {
    if (std::string why = web::token_refusal(token); !why.empty()) return "web-token: " + why;
    o.web_token = token;
    return {};
}

std::string web_token_on_command_line(const std::vector<std::string>& args) {
    // Matching the start of the argument catches both '--web-token=abc' and a bare '--web-token'
    // with its value in the next argument.
    const bool given = std::any_of(args.begin(), args.end(),
                                   [](const std::string& a) { return a.rfind("--web-token", 0) == 0; });
    if (!given) return {};
    return "--web-token is not taken on the command line, where every user of the machine can read it: "
           "put 'web-token = ...' in the settings file, readable by you alone";
}

std::string web_token_file_refusal(const SettingsFile& file) {
    const bool sets_token = std::any_of(file.settings.begin(), file.settings.end(),
                                        [](const Setting& s) { return s.name == "web-token"; });
    if (!sets_token || file.path.empty()) return {};
    struct stat st {};
    if (stat(file.path.c_str(), &st) != 0) return file.path + ": cannot look at who may read it";
    // Mode 0640 leaves 040 here and is refused; 0600 leaves 0 and passes.
    if ((st.st_mode & (S_IRGRP | S_IROTH)) == 0) return {};
    return file.path + ": holds a web-token but others may read it; make it yours alone (chmod 600 " +
           file.path + ")";
}

}  // namespace host
