// The page, its script and its styles, built into the program from
// src/web/page/ so that no file of the machine is ever served.
#pragma once

#include <string_view>

namespace web {

std::string_view page_html();
std::string_view page_script();
std::string_view page_styles();

}  // namespace web
