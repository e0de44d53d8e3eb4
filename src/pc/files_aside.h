// The program's files written aside while a resume brings a job forward:
// the program writes its logs again from their start, and a resume that is
// refused half-way must leave the files it found as they were. Each file
// opened to write then goes to a hidden file beside it; the take-over moves
// them in (rename, so a file is the old one or the new one), a refusal
// removes them.
#pragma once

#include <filesystem>
#include <map>
#include <string>

namespace pc {

class FilesAside {
public:
    FilesAside() = default;
    FilesAside(const FilesAside&) = delete;
    FilesAside& operator=(const FilesAside&) = delete;
    ~FilesAside() { drop(); }

    void begin() { on_ = true; }
    bool on() const { return on_; }
    // Where a write to `host` goes: `host` itself unless set aside. An
    // append starts from a copy of what the file holds.
    std::filesystem::path for_writing(const std::filesystem::path& host, bool append);
    // Where `host` is read from: its file aside, if it has one.
    std::filesystem::path for_reading(const std::filesystem::path& host) const;
    // Every file aside takes its place; false with `error` set for one that
    // could not (the others are moved all the same).
    bool keep(std::string& error);
    // The files aside are removed; the files they stood for stay as found.
    void drop();

private:
    bool on_ = false;
    std::map<std::filesystem::path, std::filesystem::path> aside_;  // the file, its stand-in
};

}  // namespace pc
