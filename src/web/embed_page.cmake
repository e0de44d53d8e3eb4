# Writes OUTPUT, a C++ source whose functions return the bytes of the
# page's files (HTML, SCRIPT, STYLES), so that they are built in.
function(embedded_text var file)
  file(READ ${file} hex HEX)
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "'\\\\x\\1'," bytes "${hex}")
  set(${var} "${bytes}" PARENT_SCOPE)
endfunction()

embedded_text(html ${HTML})
embedded_text(script ${SCRIPT})
embedded_text(styles ${STYLES})
file(WRITE ${OUTPUT}.new "// Made by src/web/embed_page.cmake from src/web/page/: do not edit.
#include \"web/page_assets.h\"

namespace web {
namespace {
const char html[] = {${html}};
const char script[] = {${script}};
const char styles[] = {${styles}};
}  // namespace
std::string_view page_html() { return {html, sizeof html}; }
std::string_view page_script() { return {script, sizeof script}; }
std::string_view page_styles() { return {styles, sizeof styles}; }
}  // namespace web
")
file(COPY_FILE ${OUTPUT}.new ${OUTPUT} ONLY_IF_DIFFERENT)
