// The manual pages keep up with the programs: every option that --help lists
// has a paragraph of its own in the program's page.

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "program_run.h"

namespace tideload::conventions {
namespace {

// The long options a page describes: those on the tag line of a tagged
// paragraph (".TP" and the line after it), roff's "\-" read as "-".
std::set<std::string> DescribedOptions(const std::string& page) {
    std::ifstream file(std::string(TIDELOAD_MAN_PAGES) + "/" + page, std::ios::binary);
    static const std::regex kOption("--[a-z][a-z0-9-]*");
    std::set<std::string> options;
    std::string line;
    bool tag = false;
    while (std::getline(file, line)) {
        if (tag) {
            line = std::regex_replace(line, std::regex(R"(\\-)"), "-");
            for (auto match = std::sregex_iterator(line.begin(), line.end(), kOption);
                 match != std::sregex_iterator(); ++match) {
                options.insert(match->str());
            }
        }
        tag = line.starts_with(".TP");
    }
    return options;
}

// The long options --help lists: each begins a line of its own, after the
// indentation and any short form ("  -h,--help", "  -?, -h, --help").
std::set<std::string> ListedOptions(const std::string& help) {
    static const std::regex kListed(R"((^|\n) +(-[A-Za-z?], ?)*(--[a-z][a-z0-9-]*))");
    std::set<std::string> options;
    for (auto match = std::sregex_iterator(help.begin(), help.end(), kListed);
         match != std::sregex_iterator(); ++match) {
        options.insert((*match)[3].str());
    }
    return options;
}

TEST(ManPagesTest, DescribeEveryOptionOfHelp) {
    struct Case {
        const char* page;
        const char* program;
        // Each of these argument lists prints a part of the program's help.
        std::vector<std::vector<std::string>> helps;
    };
    const Case cases[] = {
        {"tideload.1.in", TIDELOAD_GUI, {{"--help"}}},
        {"tideload.1.in", TIDELOAD_GUI_BOOTLOADER, {{"--help"}}},
        {"tideload-cli.1.in", TIDELOAD_CLI, {{"--help"}}},
        {"tidesim.1.in", TIDELOAD_TIDESIM, {{"--help"}}},
        {"sbintool.1.in",
         TIDELOAD_SBINTOOL,
         {{"--help"},
          {"build", "--help"},
          {"info", "--help"},
          {"check", "--help"},
          {"catalogue", "--help"}}},
        {"nmeadump.1.in", TIDELOAD_NMEADUMP, {{"--help"}}},
    };
    for (const Case& c : cases) {
        const std::set<std::string> described = DescribedOptions(c.page);
        ASSERT_FALSE(described.empty()) << c.page;
        for (const std::vector<std::string>& arguments : c.helps) {
            const ProgramRun run = RunProgram(c.program, arguments, Display::Offscreen);
            ASSERT_EQ(run.exit, 0) << c.program << ": " << run.err;
            const std::set<std::string> listed = ListedOptions(run.out);
            EXPECT_TRUE(listed.contains("--help")) << c.program << ": " << run.out;
            for (const std::string& option : listed) {
                EXPECT_TRUE(described.contains(option))
                    << c.page << " does not describe " << option << " of " << c.program;
            }
        }
    }
}

}  // namespace
}  // namespace tideload::conventions
