// Stands another boot of the machine in for the kernel's while it lives.
#pragma once

#include <string>

#include "journal/boot_identity.h"

namespace test {

class BootIs {
public:
    explicit BootIs(std::string id) {
        host::set_boot_identity_source([id] { return id; });
    }
    ~BootIs() { host::set_boot_identity_source({}); }
    BootIs(const BootIs&) = delete;
    BootIs& operator=(const BootIs&) = delete;
};

}  // namespace test
