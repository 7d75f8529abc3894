// The code the engine guide shows beyond lit_cube.c is code a test runs: each such block of
// docs/engine.md stands word for word in the C client that checks it.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::string ReadText(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The ```c blocks of a Markdown text, without their fences.
std::vector<std::string> CodeBlocks(const std::string &markdown) {
    std::vector<std::string> blocks;
    const std::string open = "```c\n", close = "```\n";
    for (size_t at = markdown.find(open); at != std::string::npos; at = markdown.find(open, at)) {
        const size_t start = at + open.size();
        const size_t end = markdown.find(close, start);
        if (end == std::string::npos) break;
        blocks.push_back(markdown.substr(start, end - start));
        at = end + close.size();
    }
    return blocks;
}

TEST(GuideExamples, TheQueueCountsOfTheGuideAreTheOnesItsClientChecks) {
    const std::string guide = ReadText(KIRO_SOURCE_DIR "/docs/engine.md");
    const std::string client = ReadText(KIRO_SOURCE_DIR "/tests/api/queue_counts_client_test.c");
    ASSERT_FALSE(guide.empty());
    ASSERT_FALSE(client.empty());
    int shown = 0;
    for (const std::string &block : CodeBlocks(guide)) {
        if (block.find("queue_counts(const Scene") == std::string::npos) continue;
        ++shown;
        EXPECT_NE(client.find(block), std::string::npos) << "not in queue_counts_client_test.c:\n" << block;
    }
    EXPECT_EQ(shown, 1) << "the guide shows queue_counts once";
}

}  // namespace
