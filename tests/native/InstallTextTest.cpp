// INSTALL.txt tells the user what each "Tervik error" means: every one the
// product can show has its entry, and no entry names a message it lacks.
#include "InstallTextPath.h"
#include "framework/CodePage.h"
#include "hostapi/HostFunctions.h"
#include "hostapi/Messages.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <type_traits>
#include <vector>

namespace {

const char kErrorStart[] = "Tervik error:\r\n - ";

// The product's messages, each as the user reads it.
std::vector<std::string> ProductMessages() {
    std::vector<std::string> all = {
#define TERVIK_TEXT(identifier, text) text,
        TERVIK_ERRORS(TERVIK_TEXT) TERVIK_OTHER_MESSAGES(TERVIK_TEXT)
#undef TERVIK_TEXT
    };
#define TERVIK_MISSING_TEXT(name, ident, signature)                                                \
    if (!std::is_same_v<signature, HostUncalled>)                                                  \
        all.push_back(HostMissing<HostFn::ident>::message);
    TERVIK_HOST_FUNCTIONS(TERVIK_MISSING_TEXT)
#undef TERVIK_MISSING_TEXT
    return all;
}

// The entries of "What each message means": lines indented by two spaces; an
// entry may name several messages, split by " / ".
std::vector<std::string> InstallEntries(const std::string& text) {
    std::istringstream lines(text);
    std::vector<std::string> entries;
    bool inSection = false;
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("What each message means", 0) == 0)
            inSection = true;
        else if (inSection && !line.empty() && line[0] != ' ' && line[0] != '-')
            break;
        else if (inSection && line.size() > 2 && line.compare(0, 2, "  ") == 0 && line[2] != ' ')
            for (std::size_t start = 2;;) {
                const std::size_t bar = line.find(" / ", start);
                entries.push_back(line.substr(start, bar - start));
                if (bar == std::string::npos)
                    break;
                start = bar + 3;
            }
    }
    return entries;
}

// An entry names a message when it is the text after "Tervik error:" (a
// number in it written as dots) or the start of another message, "..."
// standing for any name.
bool Names(const std::string& entry, const std::string& message) {
    std::string pattern;
    for (char c : entry)
        pattern += std::string(std::strchr("\\^$.|?*+()[]{}", c) ? "\\" : "") + c;
    pattern = std::regex_replace(pattern, std::regex(R"((\\\.){3,})"), ".+");
    const bool tervikError = message.rfind(kErrorStart, 0) == 0;
    const std::string said = tervikError ? message.substr(sizeof kErrorStart - 1) : message;
    const std::string shown = std::regex_replace(said, std::regex("%0?[0-9]*[Xdus]"), "....");
    return std::regex_match(shown, std::regex(tervikError ? pattern : pattern + "(\\W[^]*)?"));
}

std::string InstallText() {
    std::ifstream file(TERVIK_INSTALL_TEXT);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// An entry's explanation, its lines joined by spaces.
std::string Explanation(const std::string& text, const std::string& entry) {
    std::istringstream lines(text);
    std::string said;
    bool inEntry = false;
    for (std::string line; std::getline(lines, line);) {
        if (line == "  " + entry)
            inEntry = true;
        else if (inEntry && line.rfind("      ", 0) == 0)
            said += line.substr(5);
        else if (inEntry)
            break;
    }
    return said;
}

// The lines from one heading to the next, joined by single spaces.
std::string Section(const std::string& text, const std::string& heading) {
    std::istringstream lines(text);
    std::string said, previous;
    bool inSection = false;
    for (std::string line; std::getline(lines, line); previous = line) {
        const bool underline = !line.empty() && line.find_first_not_of('-') == std::string::npos;
        if (underline && inSection)
            break;
        if (underline)
            inSection = previous == heading;
        else if (inSection && !line.empty())
            said += " " + line;
    }
    return std::regex_replace(said, std::regex(" +"), " ");
}

} // namespace

// Two things a user would otherwise find out the hard way: the derived files
// are replaced unasked, and a failed dialog can also be a name the system
// could not convert.
TEST(InstallText, SaysWhatIsReplacedUnaskedAndWhatAFailedDialogCovers) {
    const std::string text = InstallText();
    const struct {
        std::string where;
        const char* said;
    } cases[] = {
        {Section(text, "Exporting"),
         "An existing terrain-HM.bmp or terrain-TX.bmp is replaced without a question: the "
         "save dialog asks only about the name you chose"},
        {Explanation(text, "save dialog failed (error 0x....)."),
         "Windows could not show the save dialog, or could not convert the name you chose into "
         "the system's code page"},
    };
    for (const auto& c : cases)
        EXPECT_NE(c.where.find(c.said), std::string::npos)
            << "INSTALL.txt does not say: " << c.said << "\nit says: " << c.where;
}

// What "too long" means, in the bytes the plug-in counts.
TEST(InstallText, SaysHowLongANameMayBeInTheBytesTervikCounts) {
    const std::string said = Explanation(InstallText(), "file name is too long.");
    const size_t bytes = fw::kLongestHostPath;
    for (const std::string& figure :
         {std::to_string(bytes) + " bytes", "about " + std::to_string(bytes / 3) + " of them",
          "about " + std::to_string(bytes / 2)})
        EXPECT_NE(said.find(figure), std::string::npos) << "INSTALL.txt does not say " << figure;
}

TEST(InstallText, ExplainsEveryTervikErrorAndNamesNoneThereIsNot) {
    const std::string text = InstallText();
    ASSERT_FALSE(text.empty()) << TERVIK_INSTALL_TEXT;
    const std::vector<std::string> entries = InstallEntries(text);
    ASSERT_FALSE(entries.empty()) << "no \"What each message means\" section";
    const std::vector<std::string> messages = ProductMessages();

    for (const std::string& message : messages) {
        if (message.rfind(kErrorStart, 0) != 0)
            continue;
        bool explained = false;
        for (const std::string& entry : entries)
            explained = explained || Names(entry, message);
        EXPECT_TRUE(explained) << "INSTALL.txt does not explain: " << message;
    }
    for (const std::string& entry : entries) {
        bool exists = false;
        for (const std::string& message : messages)
            exists = exists || Names(entry, message);
        EXPECT_TRUE(exists) << "INSTALL.txt explains a message Tervik does not have: " << entry;
    }
}
