/*
 * Tests SessionSearch. Search paths are added, findSessions walks them and prints one console line
 * per session added or refused, and getSession reads the table back by index. In these tests a
 * session directory holds an information file (.inf) and a level file inside a lowercase data
 * subdirectory; writeSession builds one. dataFileOrderLess, isLeadingPathPart and the session
 * table limit are tested directly as well. Settings such as enableAudioFiles and
 * setRecursiveSearch are made before findSessions runs.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include "input/discovery.h"
#include "input_fixtures.h"
#include "platform/console.h"
#include "support/console_capture.h"
#include "platform/files.h"

namespace {

using inputfixtures::writeSession;
using testsupport::TempDir;

class DiscoveryTest : public ::testing::Test {
protected:
    // Runs the search over paths and returns what it printed.
    std::string find(const std::vector<std::string>& paths, unsigned& count)
    {
        beginConsoleCapture();
        for (const auto& p : paths)
            EXPECT_TRUE(search_.addSearchPath(p.c_str()));
        count = search_.findSessions();
        return endConsoleCapture();
    }

    std::vector<std::string> directories()
    {
        std::vector<std::string> dirs;
        structSession s;
        // Stops at the first index getSession refuses, so this lists all sessions only if the
        // indexes run unbroken from 0.
        for (unsigned i = 0; search_.getSession(i, s); ++i)
            dirs.push_back(s.directory);
        return dirs;
    }

    SessionSearch search_;
};

TEST_F(DiscoveryTest, FindsSessionsInEnumerationOrderAndSkipsNonSessions)
{
    TempDir root;
    // b_site is written before a_site, yet a_site is expected to come first.
    writeSession(root / "b_site", "Bravo");
    writeSession(root / "a_site", "Alpha");
    // Not sessions: no information file; no level file; "Data.000" in the wrong case; a file
    // named data.000; level file outside any data sub-directory.
    testsupport::makeDirectories(root / "no_inf/data.000");
    testsupport::writeFile(root / "no_inf/data.000/x.csv", "x");
    testsupport::writeFile(root / "no_csv/s.inf", inputfixtures::informationText("NoCsv"));
    testsupport::makeDirectories(root / "no_csv/data.000");
    testsupport::writeFile(root / "upper/s.inf", inputfixtures::informationText("Upper"));
    testsupport::writeFile(root / "upper/Data.000/x.csv", "x");
    testsupport::writeFile(root / "file/s.inf", inputfixtures::informationText("File"));
    testsupport::writeFile(root / "file/data.000", "x");
    testsupport::writeFile(root / "file/data.001/x.csv", "x");
    testsupport::writeFile(root / "loose/s.inf", inputfixtures::informationText("Loose"));
    testsupport::makeDirectories(root / "loose/data.000");
    testsupport::writeFile(root / "loose/x.csv", "x");

    unsigned count = 0;
    const std::string out = find({root.path()}, count);
    // The printed name is the directory's name, while s.name below is the session name taken from
    // the information file.
    EXPECT_EQ(out, "MSG: Added - \"a_site\".\r\nMSG: Added - \"b_site\".\r\n");
    EXPECT_EQ(count, 2U);
    EXPECT_EQ(directories(), (std::vector<std::string>{root / "a_site", root / "b_site"}));
    structSession s;
    ASSERT_TRUE(search_.getSession(0, s));
    EXPECT_EQ(s.name, "Alpha");
    EXPECT_FALSE(search_.getSession(2, s));
}

TEST_F(DiscoveryTest, GathersDataFilesOfEveryDataDirectoryInOneSortedList)
{
    TempDir root;
    // Level files in "data", "database" and "data.0001" are gathered alongside those in
    // "data.000". notes.txt and the directory named dir.csv are left out, and ".WAV" counts as
    // audio in capitals too.
    const std::string site = root / "site";
    writeSession(site, "Site", {"data.001/20260305_15.csv", "data.000/20260305_14.csv", "data.0001/x.csv",
                                "data/a.csv", "database/b.csv"});
    testsupport::writeFile(site + "/data.000/20260305_140000.wav", "w");
    testsupport::writeFile(site + "/data.000/20260305_140000_1.WAV", "w");
    testsupport::writeFile(site + "/data.000/notes.txt", "n");
    testsupport::makeDirectories(site + "/data.000/dir.csv");
    // Turned on before the search, so this search also fills audioFiles.
    search_.enableAudioFiles();
    EXPECT_TRUE(search_.audioFilesEnabled());
    unsigned count = 0;
    find({root.path()}, count);
    ASSERT_EQ(count, 1U);
    structSession s;
    ASSERT_TRUE(search_.getSession(0, s));
    // '/' orders as a backslash (0x5C): "data.0001/" before "data.000/" ('1' < '\\'), "data/"
    // after every "data.*" ('.' < '\\') and before "database/" ('\\' < 'b').
    const std::vector<std::string> levels = {"data.0001/x.csv", "data.000/20260305_14.csv",
                                             "data.001/20260305_15.csv", "data/a.csv", "database/b.csv"};
    EXPECT_EQ(s.levelFiles, levels);
    const std::vector<std::string> audio = {"data.000/20260305_140000.wav", "data.000/20260305_140000_1.WAV"};
    EXPECT_EQ(s.audioFiles, audio);
}

TEST_F(DiscoveryTest, DataFileOrderIsConsistent)
{
    struct Case {
        const char* a;
        const char* b;
        bool less;
    };
    // The cases cover a plain letter compare, a digit against the '/' treated as a backslash, a
    // shorter name sorting before a longer one that starts with it, strictness on equal names, and
    // 'Z' (0x5A) sorting before 'a' (0x61).
    const Case cases[] = {
        {"data.000/a.csv", "data.000/b.csv", true}, {"data.000/b.csv", "data.000/a.csv", false},
        {"data.000/a.csv", "data.001/a.csv", true}, {"data.0001/a.csv", "data.000/a.csv", true},
        {"data.000/a", "data.000/a.csv", true},     {"data.000/a.csv", "data.000/a", false},
        {"data.000/a", "data.000/a", false},        {"data.000/Z", "data.000/a", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(dataFileOrderLess(c.a, c.b), c.less) << c.a << " < " << c.b;
}

TEST_F(DiscoveryTest, SearchPathDuplicatesAreWholeLeadingComponents)
{
    struct Case {
        const char* a;
        const char* b;
        bool leading;
    };
    // A counts as leading only when it ends on a component boundary of b. A trailing slash on
    // either side does not matter, and "/" leads every absolute path.
    const Case cases[] = {
        {"/data/site", "/data/site", true},   {"/data/site", "/data/site/", true},
        {"/data/site/", "/data/site", true},  {"/data", "/data/site1", true},
        {"/data/site", "/data/site1", false}, {"/data/site1", "/data/site", false},
        {"/", "/data", true},                 {"logs", "logs/site", true},
        {"log", "logs/site", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(isLeadingPathPart(c.a, c.b), c.leading) << c.a << " in " << c.b;
}

TEST_F(DiscoveryTest, DuplicateSearchPathsAreDroppedWithAMessage)
{
    TempDir root;
    // Only a session under ".../site" would show whether that path is kept, since it differs from
    // ".../site1" by a final character.
    writeSession(root / "logs/site1/s", "S1");
    writeSession(root / "logs/site/s2", "S2");
    beginConsoleCapture();
    EXPECT_TRUE(search_.addSearchPath((root / "logs/site1").c_str()));
    EXPECT_TRUE(search_.addSearchPath((root / "logs/site1").c_str()));
    EXPECT_TRUE(search_.addSearchPath((root / "logs").c_str()));
    EXPECT_TRUE(search_.addSearchPath((root / "logs/site").c_str()));   // not a part of ".../site1"
    const unsigned count = search_.findSessions();
    const std::string out = endConsoleCapture();
    // The second ".../site1" matches the first, and ".../logs" is a leading part of it, so both
    // are dropped. Each session is then found one level below a kept path.
    EXPECT_EQ(out, "MSG: Duplicate Search Path Given - \"" + (root / "logs/site1") +
                       "\".\r\nMSG: Duplicate Search Path Given - \"" + (root / "logs") +
                       "\".\r\nMSG: Added - \"s\".\r\nMSG: Added - \"s2\".\r\n");
    EXPECT_EQ(count, 2U);
}

TEST_F(DiscoveryTest, GivenSessionDirectoryKeepsThePathAsTypedWithOneSlash)
{
    TempDir root;
    writeSession(root / "site", "Site");
    writeSession(root / "other", "Other");
    unsigned count = 0;
    const std::string out = find({root / "site", root / "other/"}, count);
    // The message shows each path as typed. The stored directory ends with exactly one '/',
    // whether the path was given with one or without.
    EXPECT_EQ(out, "MSG: Added - \"" + (root / "site") + "\".\r\nMSG: Added - \"" + (root / "other/") + "\".\r\n");
    EXPECT_EQ(count, 2U);
    EXPECT_EQ(directories(), (std::vector<std::string>{root / "site/", root / "other/"}));
}

TEST_F(DiscoveryTest, GivenSessionAlreadyFoundIsADuplicate)
{
    TempDir root;
    writeSession(root / "site", "Site");
    writeSession(root / "site1", "Site1");
    unsigned count = 0;
    // The walk of root finds both; ".../site" given afterwards is the first of them, and is not
    // mistaken for ".../site1".
    const std::string out = find({root.path(), root / "site"}, count);
    // The message for the later duplicate gives the full given path, not the directory name, and
    // the count stays at 2.
    EXPECT_EQ(out, "MSG: Added - \"site\".\r\nMSG: Added - \"site1\".\r\nMSG: Duplicate Session Found - \"" +
                       (root / "site") + "\". Using first instance\r\n");
    EXPECT_EQ(count, 2U);
}

TEST_F(DiscoveryTest, FoundSessionNamedLikeAnEarlierSessionIsADuplicate)
{
    TempDir root;
    writeSession(root / "alpha", "beta");   // its SESSION NAME is the next directory's name
    writeSession(root / "beta", "Beta session");
    unsigned count = 0;
    const std::string out = find({root.path()}, count);
    // The directory "beta" matches the session name of "alpha", so "beta" is refused and only one
    // session is counted.
    EXPECT_EQ(out, "MSG: Added - \"alpha\".\r\nMSG: Duplicate Session Found - \"beta\". Using first instance\r\n");
    EXPECT_EQ(count, 1U);
}

TEST_F(DiscoveryTest, RecursiveSearchGoesDeepEndsLinkLoopsAndVisitsEachDirectoryOnce)
{
    TempDir root;
    writeSession(root / "region/site1", "One");
    // A link back to the root makes a loop, and zz_same links to a session already reached by its
    // real path.
    writeSession(root / "region/site1/inner", "Inner");   // a session inside a session
    ASSERT_EQ(::symlink(root.path().c_str(), (root / "region/loop").c_str()), 0);
    ASSERT_EQ(::symlink((root / "region/site1").c_str(), (root / "region/zz_same").c_str()), 0);

    unsigned count = 0;
    // Without recursion only the root's direct subdirectories are looked at, and "region" is not a
    // session.
    EXPECT_EQ(find({root.path()}, count), "");   // only the first level without -r
    EXPECT_EQ(count, 0U);

    // A new search object, because the old one still holds root, and adding it again would be a
    // duplicate search path.
    search_ = SessionSearch();
    search_.setRecursiveSearch();
    const std::string out = find({root.path()}, count);
    EXPECT_EQ(out, "MSG: Added - \"site1\".\r\nMSG: Added - \"inner\".\r\n");
    EXPECT_EQ(count, 2U);
    EXPECT_EQ(directories(), (std::vector<std::string>{root / "region/site1", root / "region/site1/inner"}));
}

TEST_F(DiscoveryTest, RelativeSearchPathGivesFullDirectories)
{
    TempDir root;
    writeSession(root / "logs/site", "Site");
    std::string before;
    ASSERT_TRUE(getCurrentDirectory(before).isOk());
    ASSERT_TRUE(setCurrentDirectory(root.path().c_str()).isOk());
    unsigned count = 0;
    find({"./logs/../logs"}, count);
    // The working directory is restored before anything is checked, so a failure does not leave it
    // changed for later tests.
    ASSERT_TRUE(setCurrentDirectory(before.c_str()).isOk());
    EXPECT_EQ(count, 1U);
    EXPECT_EQ(directories(), (std::vector<std::string>{root / "logs/site"}));
}

TEST_F(DiscoveryTest, SessionTableRefusesThe1025thSession)
{
    TempDir root;
    // Makes kSessionTableLimit + 1 sessions. The zero-padded names s0000 to s1024 make s1023 the
    // last one expected in the table.
    for (unsigned i = 0; i <= kSessionTableLimit; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "s%04u", i);
        const std::string dir = root / name;
        testsupport::writeFile(dir + "/s.inf", "SESSION NAME: x\n");
        testsupport::writeFile(dir + "/data.000/a.csv", "x");
    }
    unsigned count = 0;
    const std::string out = find({root.path()}, count);
    EXPECT_EQ(count, kSessionTableLimit);
    // The refusal message gives the limit as 1024 and names the first directory that did not fit.
    const std::string tail = "MSG: Added - \"s1023\".\r\nMSG: Session table full (1024 sessions) - \"s1024\" not added.\r\n";
    ASSERT_GE(out.size(), tail.size());
    EXPECT_EQ(out.substr(out.size() - tail.size()), tail);
    structSession last;
    ASSERT_TRUE(search_.getSession(kSessionTableLimit - 1, last));
    EXPECT_EQ(last.directory, root / "s1023");
}

} // namespace
