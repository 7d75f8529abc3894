// What is no regular file (a FIFO, a device, a folder) is refused by CreateFileA at once, for any access,
// and never waited on.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "mapped_drive.h"

using namespace kiro::testing;

namespace {

class SpecialFilesTest : public MappedDriveTest {
protected:
    void SetUp() override {
        MappedDriveTest::SetUp();
        ASSERT_EQ(mkfifo((folder + "/pipe.png").c_str(), 0600), 0);
        std::filesystem::create_directories(folder + "/folder.png");
    }
};

// An open that waited on the FIFO would never return; a helper opens the other end after a while so that
// such a fault ends the test as a failure instead of a hang.
class FifoRelease {
public:
    explicit FifoRelease(std::string path) : path(std::move(path)), helper([this] { Run(); }) {}
    ~FifoRelease() {
        stop = true;
        helper.join();
    }
    bool Released() const { return released; }

private:
    void Run() {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        while (!stop && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        while (!stop) {
            // Whichever end the open waits on: a writer for a reader, a reader for a writer.
            int fd = open(path.c_str(), O_WRONLY | O_NONBLOCK);
            if (fd < 0) fd = open(path.c_str(), O_RDONLY | O_NONBLOCK);
            if (fd >= 0) {
                released = true;
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
                close(fd);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    std::string path;
    std::atomic<bool> stop{false};
    std::atomic<bool> released{false};
    std::thread helper;
};

TEST_F(SpecialFilesTest, FilesThatAreNoRegularFilesAreRefusedAtOnce) {
    struct Case {
        const char *path;
        DWORD access;
        DWORD disposition;
    };
    const Case cases[] = {
        {"C:\\pipe.png", GENERIC_READ, OPEN_EXISTING},   {"C:\\PIPE.PNG", GENERIC_READ, OPEN_ALWAYS},
        {"C:\\pipe.png", GENERIC_WRITE, CREATE_ALWAYS},  {"C:\\pipe.png", GENERIC_READ | GENERIC_WRITE, OPEN_EXISTING},
        {"Z:\\dev\\null", GENERIC_READ, OPEN_EXISTING},  {"Z:\\dev\\null", GENERIC_WRITE, OPEN_EXISTING},
        {"C:\\folder.png", GENERIC_READ, OPEN_EXISTING},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.path) + " access " + std::to_string(c.access));
        FifoRelease release(folder + "/pipe.png");
        HANDLE file = CreateFileA(c.path, c.access, FILE_SHARE_READ, nullptr, c.disposition, 0, nullptr);
        EXPECT_FALSE(release.Released()) << "the open waited on the FIFO";
        EXPECT_EQ(file, INVALID_HANDLE_VALUE);
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
        if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
    }
    struct stat info {};
    ASSERT_EQ(stat((folder + "/pipe.png").c_str(), &info), 0);
    EXPECT_TRUE(S_ISFIFO(info.st_mode)) << "nothing replaced the FIFO";
    EXPECT_TRUE(FilesWritten().empty());
}

}  // namespace
