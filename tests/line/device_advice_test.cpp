// What the operator is told of a serial device that cannot be opened: the
// group to join when permission is denied.
#include "line/device_advice.h"

#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>

#include "temp_dir.h"

namespace {

// A device refused for permission names the group that may use it and
// how to join it; a group of one's own, or none, gets no advice.
TEST(DeviceAdvice, PermissionDeniedNamesTheDevicesGroup) {
    const group* dialout = getgrnam("dialout");
    const test::TempDir dir;
    const std::string node = dir.file("ttyUSB-perm");
    std::ofstream(node) << "";
    if (!dialout || chown(node.c_str(), static_cast<uid_t>(-1), dialout->gr_gid) != 0)
        GTEST_SKIP() << "no group dialout to give the node";
    ASSERT_EQ(chmod(node.c_str(), 0660), 0);
    errno = EACCES;
    EXPECT_EQ(host::cannot_open_device(node),
              "cannot open serial device " + node +
                  ": Permission denied (add yourself to group dialout: sudo usermod -aG dialout $USER, then "
                  "log in again)");
    ASSERT_EQ(chmod(node.c_str(), 0600), 0);
    errno = EACCES;
    EXPECT_EQ(host::cannot_open_device(node), "cannot open serial device " + node + ": Permission denied");
}

}  // namespace
