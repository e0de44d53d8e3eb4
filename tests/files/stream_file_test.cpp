// Outputs that are streams (a FIFO here, made in a temporary folder): what
// counts as one, a FIFO that no process reads refused at once instead of
// waited for in open(), a document taken whole by its reader, and a reader
// that has stopped taking it given up once the program is being ended, by
// a drawing written once and by a trace written as it comes.
#include "files/stream_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <ostream>
#include <thread>

#include "files/output_file.h"
#include "temp_dir.h"

namespace {

// The FIFO's reader, in a thread of its own: reads to the end.
class Reader {
public:
    explicit Reader(const std::string& fifo)
        : thread_([this, fifo] {
              const int fd = ::open(fifo.c_str(), O_RDONLY);
              char buffer[4096];
              for (ssize_t n; fd >= 0 && (n = ::read(fd, buffer, sizeof buffer)) > 0;) got_.append(buffer, n);
              if (fd >= 0) ::close(fd);
          }) {}
    // What it read, once the writer has closed the FIFO.
    const std::string& got() {
        thread_.join();
        return got_;
    }

private:
    std::string got_;
    std::thread thread_;
};

// A reader that has the FIFO open and takes nothing more, with the pipe's
// room as small as it may be.
struct StalledReader {
    explicit StalledReader(const std::string& fifo) : fd(::open(fifo.c_str(), O_RDONLY | O_NONBLOCK)) {
        ::fcntl(fd, F_SETPIPE_SZ, 4096);
    }
    ~StalledReader() { ::close(fd); }
    int fd;
};

const files::Patience ending_now{[] { return true; }, 50};
const files::Patience not_ending{};

class Stream : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0); }
    test::TempDir dir;
    std::string fifo = dir.file("out.svg");
    std::string large = std::string(200'000, 'x');
};

TEST_F(Stream, IsAFifoOrASocket) {
    dir.write("plain.svg", "old");
    ::symlink(fifo.c_str(), dir.file("link.svg").c_str());
    EXPECT_TRUE(files::is_stream(fifo));
    EXPECT_TRUE(files::is_stream(dir.file("link.svg")));
    EXPECT_FALSE(
        files::is_stream("/dev/null"));  // a device is written where it stands; looked at, not written
    EXPECT_FALSE(files::is_stream(dir.file("plain.svg")));
    EXPECT_FALSE(files::is_stream(dir.path().string()));
    EXPECT_FALSE(files::is_stream(dir.file("not-yet.svg")));
}

TEST_F(Stream, NoReaderIsRefusedAtOnce) {
    std::string error;
    EXPECT_FALSE(files::write_stream(fifo, "<svg/>", error, not_ending));
    EXPECT_EQ(error, "cannot write " + fifo + ": no process is reading it");
    files::OutputFile trace;
    EXPECT_FALSE(trace.open(fifo, error));
    EXPECT_EQ(error, "no process is reading it");
}

// As long as the reader takes it, however slowly it comes to the end.
TEST_F(Stream, ItsReaderTakesTheWholeDocument) {
    Reader reader(fifo);
    std::string error;
    // The reader may not have opened the FIFO yet.
    while (!files::write_stream(fifo, large, error, not_ending))
        ASSERT_EQ(error, "cannot write " + fifo + ": no process is reading it");
    EXPECT_EQ(reader.got(), large);
}

TEST_F(Stream, AReaderThatStoppedTakingItIsGivenUpOnceTheProgramIsEnding) {
    {
        const StalledReader reader(fifo);
        std::string error;
        EXPECT_FALSE(files::write_stream(fifo, large, error, ending_now));
        EXPECT_EQ(error, "cannot write " + fifo + ": its reader stopped taking it and the program was ended");
    }
    const StalledReader reader(fifo);
    files::OutputFile trace;
    std::string error;
    ASSERT_TRUE(trace.open(fifo, error)) << error;
    trace.set_patience(ending_now);
    std::ostream(&trace) << large;
    EXPECT_FALSE(trace.close());
    EXPECT_EQ(trace.reason(), "its reader stopped taking it and the program was ended");
}

}  // namespace
