// The page's data scripts read back as the page reads them: by a JavaScript engine (Node.js, which the
// WebAssembly build needs too), names and bytes compared with what was written, whatever the names hold.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "page_folder.h"

namespace {

namespace fs = std::filesystem;
using kiro::web::ListedFile;

// Makes the folder if needed without emptying it; the test that uses it removes it at the end.
fs::path ScratchFolder() {
    const fs::path folder = fs::path(::testing::TempDir()) / ("kiro_page_folder_" + std::to_string(::getpid()));
    fs::create_directories(folder);
    return folder;
}

void WriteFile(const fs::path &path, const std::string &bytes) {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

bool HaveNode() { return std::system("node --version >/dev/null 2>&1") == 0; }

// Runs the script with Node.js on the folder; its standard output.
std::string RunNode(const fs::path &script, const fs::path &folder) {
    // The quotes keep paths with spaces whole. The script is the process's argv[1], which is why
    // the reader takes the folder from argv[2].
    const std::string command = "node '" + script.string() + "' '" + folder.string() + "'";
    FILE *pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) return "<popen failed>";
    std::string out;
    char buffer[4096];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, got);
    // Closing waits for the process and yields its exit status, so it comes after the output has
    // been read to the end.
    const int status = ::pclose(pipe);
    // On failure the marker stands before whatever was printed, so it lands in the first line, the
    // one the caller shows when the number of lines is wrong.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? out : "<node failed>" + out;
}

// The bytes a string of file names and contents decodes to, each as hex, as the page decodes them.
constexpr const char *kReader = R"(
const window = globalThis;
const fs = require('fs');
const hex = (s) => Buffer.from(s, 'base64').toString('hex');
eval(fs.readFileSync(process.argv[2] + '/play_data.js', 'utf8'));
const p = window.kiroPublished;
const lines = [hex(p.parameterFileBytes), hex(p.parameters), JSON.stringify(p.parameterFile)];
window.kiroPublishedFile = (index, text) => lines.push(index + ' ' + hex(text));
for (const f of p.files) {
  lines.push(hex(f.bytes) + ' ' + f.size + ' ' + f.script + ' ' + JSON.stringify(f.name));
  eval(fs.readFileSync(process.argv[2] + '/' + f.script, 'utf8'));
}
console.log(lines.join('\n'));
)";

// The bytes are taken as unsigned: a signed char from 0x80 up would shift to a negative index. The
// digits are lower case to match the hex Node.js prints.
std::string Hex(const std::string &bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (unsigned char c : bytes) out += std::string{digits[c >> 4], digits[c & 15]};
    return out;
}

// Writes the folder's scripts for the names and contents and reads them back through Node.js.
std::vector<std::string> RoundTrip(const fs::path &folder, const std::string &parameterName,
                                   const std::string &parameters,
                                   const std::vector<std::pair<std::string, std::string>> &files) {
    std::vector<ListedFile> listed;
    for (const auto &[name, bytes] : files) listed.push_back({name, bytes.size()});
    WriteFile(folder / kiro::web::kDataScriptName, kiro::web::DataScript(parameterName, parameters, listed));
    for (size_t i = 0; i < files.size(); ++i) {
        const std::string &bytes = files[i].second;
        size_t at = 0;
        std::string script;
        // Reads of odd sizes, so that the pieces never fall on the encoder's groups of three.
        const bool written = kiro::web::WriteFileScript(
            i + 1,
            [&](char *data, size_t size, size_t &got) {
                // Once the bytes run out, got becomes 0 while the call still succeeds, which is
                // how the end is told apart from a failed read. 7777 leaves a remainder of 1 when
                // divided by three, so a group is often split between two reads.
                got = std::min({size, bytes.size() - at, size_t(7777)});
                std::copy_n(bytes.data() + at, got, data);
                at += got;
                return true;
            },
            [&](const char *data, size_t size) {
                script.append(data, size);
                return true;
            });
        EXPECT_TRUE(written);
        // Scripts count from 1 while the vector counts from 0, so files[0] is read back from
        // script 1.
        WriteFile(folder / kiro::web::FileScriptName(i + 1), script);
    }
    WriteFile(folder / "reader.js", kReader);
    std::vector<std::string> lines;
    std::stringstream out(RunNode(folder / "reader.js", folder));
    // Splitting on line breaks works even for names that contain one, because the reader prints
    // them as hex or as JSON, where a line break is escaped.
    for (std::string line; std::getline(out, line);) lines.push_back(line);
    return lines;
}

TEST(PageFolder, NamesAndBytesReachThePageAsWritten) {
    if (!HaveNode()) GTEST_SKIP() << "no node to run the page's scripts";
    const fs::path folder = ScratchFolder();
    // The fixed seed gives the same bytes in each run, so a failure can be repeated.
    std::mt19937 random(7);
    // That is 393221 bytes, two more than a multiple of three, so the last group is short and
    // needs padding.
    std::string big(3 * 65536 * 2 + 5, '\0');  // more than two of the writer's pieces, ending off a group
    for (char &c : big) c = char(random());
    // The names try what could break a script: quotes, a backslash, a closing script tag, control
    // characters, invalid UTF-8 and the separators U+2028 and U+2029. The short contents of 0, 1,
    // 2 and 3 bytes cover the empty file and each way a Base64 group can end.
    const std::vector<std::pair<std::string, std::string>> files{
        {
            "robot.msh",
            "exported\0bytes",
        },
        {"quote\"back\\slash</script>\n\x01\x7f.act", std::string(1, '\xff')},
        {"not utf-8 \xc3\x28 \xed\xa0\x80 \xf5.act", ""},
        {"line\xe2\x80\xa8sep\xe2\x80\xa9.act", "ab"},
        {"\xe2\x82\xac \xf0\x9f\x98\x80.act", "abc"},
        {"big.scn", big},
    };
    const std::string parameters = "filename=robot.msh\naction01=x;y\n\xff\x00 end";
    const std::vector<std::string> lines = RoundTrip(folder, "robot \"ini\".ini", parameters, files);
    // Three lines describe the parameter file, then each file adds one line from the list and one
    // from its script. This is asserted, not just expected, because the indexes below rely on it.
    ASSERT_EQ(lines.size(), 3 + 2 * files.size()) << (lines.empty() ? "" : lines[0]);
    EXPECT_EQ(lines[0], Hex("robot \"ini\".ini"));
    EXPECT_EQ(lines[1], Hex(parameters));
    EXPECT_EQ(lines[2], "\"robot \\\"ini\\\".ini\"");
    for (size_t i = 0; i < files.size(); ++i) {
        const std::string &listed = lines[3 + 2 * i];
        EXPECT_EQ(listed.substr(0, listed.find(' ')), Hex(files[i].first)) << i;
        // The spaces on both sides make the numbers match whole: the file holding abc is found as
        // 3 play_file_5.js.
        EXPECT_NE(
            listed.find(" " + std::to_string(files[i].second.size()) + " play_file_" + std::to_string(i + 1) + ".js "),
            std::string::npos)
            << listed;
        EXPECT_EQ(lines[4 + 2 * i], std::to_string(i + 1) + " " + Hex(files[i].second)) << i;
    }
    // Valid UTF-8 reaches the page as its characters; every other byte as the replacement character.
    EXPECT_NE(lines[3 + 2 * 4].find("\"\xe2\x82\xac \xf0\x9f\x98\x80.act\""), std::string::npos);
    // A broken sequence is replaced byte by byte. C3 lacks its second byte and gives one
    // replacement, leaving the bracket after it intact; the encoded surrogate ED A0 80 gives
    // three, and F5 gives one.
    EXPECT_NE(
        lines[3 + 2 * 2].find("\"not utf-8 \xef\xbf\xbd( \xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd \xef\xbf\xbd.act\""),
        std::string::npos)
        << lines[3 + 2 * 2];
    fs::remove_all(folder);
}

TEST(PageFolder, Base64IsTheStandardOne) {
    struct Case {
        const char *bytes, *text;
    };
    // The input grows by one byte per case, so two padding signs, one and none each come up twice.
    for (const Case &c : {Case{"", ""}, Case{"f", "Zg=="}, Case{"fo", "Zm8="}, Case{"foo", "Zm9v"},
                          Case{"foob", "Zm9vYg=="}, Case{"fooba", "Zm9vYmE="}, Case{"foobar", "Zm9vYmFy"}}) {
        EXPECT_EQ(kiro::web::Base64(c.bytes), c.text);
    }
    // The six-bit groups are 63, 63, 56 and 0. The slashes show the standard alphabet and not the
    // one for addresses, and the given length keeps the zero byte.
    EXPECT_EQ(kiro::web::Base64(std::string("\xff\xfe\x00", 3)), "//4A");
}

TEST(PageFolder, AFailedReadOrWriteStopsTheScript) {
    int writes = 0;
    // The read fails at once. The count shows that the head is written before the first read and
    // that nothing, not even a closing part, follows a failure.
    EXPECT_FALSE(kiro::web::WriteFileScript(
        1, [](char *, size_t, size_t &got) { return got = 0, false; },
        [&](const char *, size_t) { return ++writes, true; }));
    EXPECT_EQ(writes, 1);  // the head only
    // This read always fills the buffer and never reports an end, so the call can return only
    // because the refused write stops it.
    EXPECT_FALSE(kiro::web::WriteFileScript(
        1, [](char *, size_t size, size_t &got) { return got = size, true; },
        [&](const char *, size_t) { return false; }));
}

TEST(PageFolder, ThePagesNamesAreKnown) {
    // The number in a script's name may be any run of digits, leading zeros included.
    for (const char *name :
         {"play.html", "play.css", "play.js", "kiroplayer.js", "play_data.js", "play_file_1.js", "play_file_0042.js"}) {
        EXPECT_TRUE(kiro::web::IsPageName(name)) << name;
    }
    // The whole name has to match, in the same case: a missing digit, a letter after the digits or
    // a further ending makes it an ordinary name.
    for (const char *name : {"index.html", "play_file_.js", "play_file_1a.js", "play_file_1.jsx", "Play.html",
                             "robot.msh", "play_file_1.js.act"}) {
        EXPECT_FALSE(kiro::web::IsPageName(name)) << name;
    }
}

}  // namespace
