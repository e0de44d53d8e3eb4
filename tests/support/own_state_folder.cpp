// Every test process keeps the state of the runs it makes (the job
// journals), in process or of the programs it starts, in a folder of its
// own, never in the user's: tests that run side by side, on devices whose
// names come round again (a pseudo-terminal's number, a fake device's
// path), never see one another's journals. Made when the test process
// starts, emptied before each test (a binary run whole runs its tests one
// after another in one process) and removed at its end; linked into every
// test binary as an object of its own.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <system_error>

namespace {

class OwnStateFolder {
public:
    OwnStateFolder() {
        std::error_code ec;
        std::string pattern =
            (std::filesystem::temp_directory_path(ec) / "plotter-test-state-XXXXXX").string();
        if (ec || ::mkdtemp(pattern.data()) == nullptr) return;
        path_ = pattern;
        ::setenv("XDG_STATE_HOME", pattern.c_str(), 1);
    }
    ~OwnStateFolder() {
        std::error_code ec;
        if (!path_.empty()) std::filesystem::remove_all(path_, ec);
    }
    OwnStateFolder(const OwnStateFolder&) = delete;
    OwnStateFolder& operator=(const OwnStateFolder&) = delete;

    void empty() const {
        std::error_code ec;
        if (path_.empty()) return;
        for (const auto& entry : std::filesystem::directory_iterator(path_, ec))
            std::filesystem::remove_all(entry.path(), ec);
    }

private:
    std::filesystem::path path_;
};

const OwnStateFolder own_state_folder;

class EmptiedBeforeEachTest : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override { own_state_folder.empty(); }
};

const bool listening = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new EmptiedBeforeEachTest);
    return true;
}();

}  // namespace
