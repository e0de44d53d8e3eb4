// A fresh temporary folder for one test, removed with everything in it when
// it goes, and whole files read and written as raw bytes.
#pragma once

#include <filesystem>
#include <string>

namespace test {

class TempDir {
public:
    // The folder is made below the system's temporary folder ($TMPDIR).
    explicit TempDir(const std::string& prefix = "plotter-test");
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::string file(const std::string& name) const { return (path_ / name).string(); }
    std::string read(const std::string& name) const;
    // Makes the folders on the way.
    void write(const std::string& name, const std::string& bytes) const;

private:
    std::filesystem::path path_;
};

// The bytes of a file; empty when it cannot be read.
std::string read_file(const std::filesystem::path& path);

}  // namespace test
