/*
 * Reads the boot id from the kernel on each call, unless a source has been set, which then answers
 * instead.
 */
#include "journal/boot_identity.h"

#include <fstream>

namespace host {

namespace {

std::string kernel_boot_id() {
    std::ifstream in("/proc/sys/kernel/random/boot_id");
    std::string id;
    std::getline(in, id);
    // `in` has failed if the file did not open or was empty.
    return in ? id : std::string();
}

std::function<std::string()>& source() {
    static std::function<std::string()> s;
    return s;
}

}  // namespace

std::string boot_identity() { return source() ? source()() : kernel_boot_id(); }

void set_boot_identity_source(std::function<std::string()> s) { source() = std::move(s); }

}  // namespace host
