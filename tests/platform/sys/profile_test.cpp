/*
 * Checks the private-profile routines against a real file in a scratch folder: reading values,
 * lists and numbers, writing, deleting and refusing, and clearing temporaries left by dead
 * writers. Each test starts from kFixture, written afresh by ProfileTest::SetUp, so every case
 * reads or edits the same known text. Write tests compare the whole file after each step, proving
 * nothing outside the touched lines moved. Buffers are prefilled with 'Z' so any byte written past
 * the given size shows up, and error cases clear the last error first so GetLastError reflects
 * only the call under test.
 */
#include "platform/sys/profile.h"

#include "sys_test_util.h"

#include <cstring>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// CRLF endings throughout, so writes must keep them; it holds padding, quotes, an unclosed quote,
// a line without '=', a comment, a second section differing from the first only in case, a section
// name containing ']' and a UTF-8 key and value.
const char kFixture[] = "; settings written by hand\r\n"
                        "[Section1]\r\n"
                        "GridHint=0\r\n"
                        "  Spaced Key  =   padded value   \r\n"
                        "Quoted=\"  kept blanks  \"\r\n"
                        "Single='x'\r\n"
                        "Half=\"open\r\n"
                        "Empty=\r\n"
                        "NoEquals line\r\n"
                        "; comment = not a key\r\n"
                        "\r\n"
                        "[Numbers]\r\n"
                        "plain=42\r\n"
                        "neg=-7\r\n"
                        "lead=12abc\r\n"
                        "none=abc\r\n"
                        "big=4294967297\r\n"
                        "\r\n"
                        "[section1]\r\n"
                        "GridHint=shadowed by the first section\r\n"
                        "Later=from the second\r\n"
                        "[Odd]name]\r\n"
                        "Caf\xc3\xa9=\xc3\xa9t\xc3\xa9\r\n";

// m_ini sits in the base's m_dir and is rewritten for each test, so edits never carry over between
// tests.
class ProfileTest : public ScratchDirTest {
protected:
    void SetUp() override
    {
        ScratchDirTest::SetUp();
        m_ini = m_dir + "/Settings.ini";
        writeFile(m_ini, kFixture);
    }
    std::string m_ini;
};

TEST_F(ProfileTest, ReadsValuesAndDefaults)
{
    struct Case {
        const char* section;
        const char* key;
        const char* def;
        DWORD size;
        const char* expect;
        DWORD rc;
    };
    // Size 2 fits "0" exactly and reports 1, with no cut; trailing blanks of a default are dropped
    // ("default  " gives 7) and a null default gives "" and 0. The duplicate sections merge
    // case-blind: GridHint comes from the first, Later from the second. A truncated value reports
    // size - 1, e.g. "abcdef" with size 4 gives "abc" and 3.
    const Case cases[] = {
        {"Section1", "GridHint", "1", 2, "0", 1},
        {"SECTION1", "gridhint", "1", 64, "0", 1},
        {"Section1", "Spaced Key", "", 64, "padded value", 12},
        {"Section1", "Quoted", "", 64, "  kept blanks  ", 15},
        {"Section1", "Single", "", 64, "x", 1},
        {"Section1", "Half", "", 64, "\"open", 5},
        {"Section1", "Empty", "dflt", 64, "", 0},
        {"Section1", "NoEquals line", "dflt", 64, "dflt", 4},
        {"Section1", "; comment", "dflt", 64, "dflt", 4},
        {"Section1", "Later", "", 64, "from the second", 15},
        {"Section1", "Missing", "default  ", 64, "default", 7},
        {"Section1", "Missing", nullptr, 64, "", 0},
        {"Section1", "Spaced Key", "", 7, "padded", 6},  // cut: size - 1 reported
        {"Section1", "Missing", "abcdef", 4, "abc", 3},
        {"Odd]name", "Caf\xc3\xa9", "", 64, "\xc3\xa9t\xc3\xa9", 5},
        {"Odd]name", "CAF\xc3\x89", "", 64, "\xc3\xa9t\xc3\xa9", 5},  // case-blind beyond ASCII
        {"Odd]name", "Caf\xc3\xa9", "", 5, "\xc3\xa9t", 4},           // never half a character
        {"Odd]name", "Caf\xc3\xa9", "", 2, "", 1},
        {"Nope", "GridHint", "1", 2, "1", 1},
    };
    for (const Case& c : cases) {
        char buf[80];
        std::memset(buf, 'Z', sizeof buf);
        // With size 5 the five-byte UTF-8 value keeps only the whole characters that fit, three
        // bytes, yet rc is still 4, size - 1; with size 2 nothing fits and rc is 1.
        DWORD rc = GetPrivateProfileString(c.section, c.key, c.def, buf, c.size, m_ini.c_str());
        EXPECT_EQ(rc, c.rc) << c.section << "/" << c.key;
        EXPECT_STREQ(buf, c.expect) << c.section << "/" << c.key;
        // The terminator may land at buf[size - 1] at most, so buf[size] must still hold the fill
        // byte.
        EXPECT_EQ(buf[c.size], 'Z') << "wrote past the buffer";
    }

    char buf[8] = "xx";
    // A missing file still yields the default, cut to the buffer like any value.
    EXPECT_EQ(GetPrivateProfileString("Section1", "GridHint", "1", buf, 2, (m_dir + "/absent.ini").c_str()), 1u);
    EXPECT_STREQ(buf, "1");
    // Backslashes are taken as separators, so this Windows-style path reaches the same file.
    std::string winPath = m_dir + "\\Settings.ini";
    EXPECT_EQ(GetPrivateProfileString("Numbers", "plain", "", buf, sizeof buf, winPath.c_str()), 2u);
    EXPECT_STREQ(buf, "42");
    // A zero-size buffer gets nothing and reports 0.
    EXPECT_EQ(GetPrivateProfileString("Numbers", "plain", "", buf, 0, m_ini.c_str()), 0u);
}

TEST_F(ProfileTest, ListsSectionsAndKeys)
{
    struct Case {
        const char* section;
        DWORD size;
        std::string expect;  // including the zeros
        DWORD rc;
    };
    // A null key lists names, each ended by a zero, plus a final zero; rc leaves out that last
    // zero, e.g. 26 for the three sections. The two Section1 blocks list once, with their keys
    // merged in order. When the list does not fit, rc is size - 2 and the last name is cut so two
    // zeros still end the buffer: size 13 gives "plain\0neg\0l\0\0" and 11.
    const Case cases[] = {
        {nullptr, 100, std::string("Section1\0Numbers\0Odd]name\0\0", 27), 26},
        {"Numbers", 100, std::string("plain\0neg\0lead\0none\0big\0\0", 25), 24},
        {"section1", 100, std::string("GridHint\0Spaced Key\0Quoted\0Single\0Half\0Empty\0Later\0\0", 52), 51},
        {"Nope", 100, std::string("\0\0", 2), 0},
        {"Numbers", 11, std::string("plain\0neg\0\0", 11), 9},      // only the final zero after "neg"
        {"Numbers", 13, std::string("plain\0neg\0l\0\0", 13), 11},  // cut inside "lead"
        {"Numbers", 9, std::string("plain\0n\0\0", 9), 7},
        {"Numbers", 1, std::string("\0", 1), 0},
    };
    for (const Case& c : cases) {
        char buf[128];
        std::memset(buf, 'Z', sizeof buf);
        DWORD rc = GetPrivateProfileString(c.section, nullptr, "ignored", buf, c.size, m_ini.c_str());
        EXPECT_EQ(rc, c.rc) << (c.section ? c.section : "(sections)") << " size " << c.size;
        EXPECT_EQ(std::string(buf, c.expect.size()), c.expect)
            << (c.section ? c.section : "(sections)") << " size " << c.size;
        EXPECT_EQ(buf[c.size], 'Z');
    }
}

TEST_F(ProfileTest, ReadsNumbers)
{
    struct Case {
        const char* key;
        INT def;
        UINT expect;
    };
    // Leading digits with an optional sign are taken: "12abc" gives 12, "abc" gives 0, -7 comes
    // back as its UINT bit pattern, and 4294967297, which is 2^32 + 1, wraps to 1.
    const Case cases[] = {
        {"plain", 5, 42},  {"neg", 5, static_cast<UINT>(-7)},      {"lead", 5, 12}, {"none", 5, 0}, {"big", 5, 1},
        {"missing", 5, 5}, {"missing", -1, static_cast<UINT>(-1)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetPrivateProfileInt("Numbers", c.key, c.def, m_ini.c_str()), c.expect) << c.key;
    EXPECT_EQ(GetPrivateProfileInt("Section1", "GridHint", 1, (m_dir + "/absent.ini").c_str()), 1u);
}

TEST_F(ProfileTest, WritesKeepEverythingElse)
{
    struct Step {
        const char* section;
        const char* key;
        const char* value;
        const char* before;  // text that must be replaced...
        const char* after;   // ...by this, the rest of the file unchanged
    };
    // Each step edits the file and, by replacing before with after, the copy in expect. Matching
    // is case-blind but the line keeps its stored spelling; a new key follows the last key line of
    // the first matching section, ahead of the line without '=' and the comment; a null value
    // drops the line; a null key drops the header, its lines and the blank line after them.
    const Step steps[] = {
        {"SECTION1", "gridhint", "1", "GridHint=0\r\n", "GridHint=1\r\n"},
        {"Section1", "New", "v", "Empty=\r\n", "Empty=\r\nNew=v\r\n"},
        {"Numbers", "neg", nullptr, "neg=-7\r\n", ""},
        {"Numbers", nullptr, nullptr, "[Numbers]\r\nplain=42\r\nlead=12abc\r\nnone=abc\r\nbig=4294967297\r\n\r\n", ""},
    };
    std::string expect = kFixture;
    for (const Step& s : steps) {
        ASSERT_TRUE(WritePrivateProfileString(s.section, s.key, s.value, m_ini.c_str())) << s.before;
        size_t at = expect.find(s.before);
        ASSERT_NE(at, std::string::npos) << s.before;
        expect.replace(at, std::strlen(s.before), s.after);
        EXPECT_EQ(readFile(m_ini), expect) << "after " << s.before;
    }
    // A new section goes to the end, in the file's own line endings.
    ASSERT_TRUE(WritePrivateProfileString("Fresh", "k", "v w", m_ini.c_str()));
    // The new section follows a blank line and takes the fixture's CRLF endings.
    expect += "\r\n[Fresh]\r\nk=v w\r\n";
    EXPECT_EQ(readFile(m_ini), expect);

    // Deleting what is not there, and a flush, change nothing.
    EXPECT_TRUE(WritePrivateProfileString("Fresh", "absent", nullptr, m_ini.c_str()));
    EXPECT_TRUE(WritePrivateProfileString("Absent", nullptr, nullptr, m_ini.c_str()));
    // All three null is a flush: it succeeds and changes nothing.
    EXPECT_TRUE(WritePrivateProfileString(nullptr, nullptr, nullptr, m_ini.c_str()));
    EXPECT_EQ(readFile(m_ini), expect);

    // Text that would break the file's lines is refused and the file kept.
    SetLastError(0);
    // A value holding a line break could start a section of its own, so it is refused with
    // ERROR_INVALID_PARAMETER.
    EXPECT_FALSE(WritePrivateProfileString("Fresh", "k", "1\r\n[Injected]", m_ini.c_str()));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    EXPECT_FALSE(WritePrivateProfileString("Fresh", "a=b", "1", m_ini.c_str()));
    // A key without a section is refused as well.
    EXPECT_FALSE(WritePrivateProfileString(nullptr, "k", "1", m_ini.c_str()));
    EXPECT_EQ(readFile(m_ini), expect);

    char buf[16];
    // Both section and key match case-blind; the value keeps its inner blank, 3 bytes.
    EXPECT_EQ(GetPrivateProfileString("fresh", "K", "", buf, sizeof buf, m_ini.c_str()), 3u);
    EXPECT_STREQ(buf, "v w");
}

TEST_F(ProfileTest, NewFilesAndFailures)
{
    std::string fresh = m_dir + "\\Discora.ini";  // a Windows-style name
    // Deleting from a file that does not exist succeeds and creates nothing.
    EXPECT_TRUE(WritePrivateProfileString("Application", "Start", nullptr, fresh.c_str()));
    EXPECT_FALSE(std::filesystem::exists(m_dir + "/Discora.ini")) << "a deletion creates no file";
    ASSERT_TRUE(WritePrivateProfileString("Application", "Start", "1", fresh.c_str()));
    // A file created from nothing gets plain LF endings.
    EXPECT_EQ(readFile(m_dir + "/Discora.ini"), "[Application]\nStart=1\n");
    EXPECT_EQ(GetPrivateProfileInt("Application", "Start", 0, fresh.c_str()), 1u);

    // A last line ended by a lone CR is ended properly before anything follows it.
    std::string cr = m_dir + "/cr.ini";
    writeFile(cr, "[a]\r");
    ASSERT_TRUE(WritePrivateProfileString("a", "k", "1", cr.c_str()));
    ASSERT_TRUE(WritePrivateProfileString("b", "k", "2", cr.c_str()));
    // The first write ends the lone CR as CRLF yet ends k=1 with LF; the second follows the file's
    // first ending, CRLF, for its blank line, header and key.
    EXPECT_EQ(readFile(cr), "[a]\r\nk=1\n\r\n[b]\r\nk=2\r\n");  // the first ending in the file sets the style
    EXPECT_EQ(GetPrivateProfileInt("a", "k", 0, cr.c_str()), 1u);

    // No folder: fails, says so, creates nothing.
    SetLastError(0);
    // A missing folder fails with ERROR_PATH_NOT_FOUND.
    EXPECT_FALSE(WritePrivateProfileString("a", "b", "c", (m_dir + "/no/such/dir/x.ini").c_str()));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));

    // A folder we may not write: the file is kept as it was.
    if (geteuid() != 0) {
        std::string ro = m_dir + "/ro";
        std::filesystem::create_directory(ro);
        writeFile(ro + "/s.ini", "[s]\nk=1\n");
        chmod(ro.c_str(), 0555);
        // The folder's mode bars the write, which fails, and s.ini keeps its old text; the check
        // is skipped for root, whom mode bits do not stop.
        EXPECT_FALSE(WritePrivateProfileString("s", "k", "2", (ro + "/s.ini").c_str()));
        EXPECT_EQ(readFile(ro + "/s.ini"), "[s]\nk=1\n");
        // Write permission is restored so the scratch folder can be removed.
        chmod(ro.c_str(), 0755);
    }

    // Writing through a link changes the file it points at and keeps the link.
    std::string target = m_dir + "/target.ini";
    writeFile(target, "[s]\nk=1\n");
    std::filesystem::create_symlink(target, m_dir + "/link.ini");
    // The new text lands in target.ini while link.ini stays a symlink rather than becoming a
    // regular file.
    ASSERT_TRUE(WritePrivateProfileString("s", "k", "2", (m_dir + "/link.ini").c_str()));
    EXPECT_TRUE(std::filesystem::is_symlink(m_dir + "/link.ini"));
    EXPECT_EQ(readFile(target), "[s]\nk=2\n");
}

TEST_F(ProfileTest, RefusedWritesChangeNothing)
{
    struct Case {
        const char* name;
        const char* key;
        DWORD error;
    };
    // Each key would read back as something else: a section header, a comment, a key trimmed of
    // its leading blank, or a split at '='. All are refused with ERROR_INVALID_PARAMETER and the
    // fixture stays byte for byte.
    const Case cases[] = {
        {"key opening a section", "[Fake", ERROR_INVALID_PARAMETER},
        {"key reading as a comment", ";note", ERROR_INVALID_PARAMETER},
        {"key with a leading blank", " key", ERROR_INVALID_PARAMETER},
        {"key with a leading tab", "\tkey", ERROR_INVALID_PARAMETER},
        {"key with '='", "a=b", ERROR_INVALID_PARAMETER},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetLastError(0);
        EXPECT_FALSE(WritePrivateProfileString("Section1", c.key, "v", m_ini.c_str()));
        EXPECT_EQ(GetLastError(), c.error);
        EXPECT_EQ(readFile(m_ini), kFixture);
    }
    // Inner brackets, semicolons and blanks are fine.
    EXPECT_TRUE(WritePrivateProfileString("Section1", "a[1];b c", "v", m_ini.c_str()));
    char buf[8];
    // The odd key reads back its one-byte value.
    EXPECT_EQ(GetPrivateProfileString("Section1", "a[1];b c", "", buf, sizeof buf, m_ini.c_str()), 1u);

    // A read-only file is refused, even for a user who could write it anyway.
    const std::string ro = m_dir + "/readonly.ini";
    writeFile(ro, "[s]\nk=1\n");
    chmod(ro.c_str(), 0444);
    // Both setting and deleting, a null value, fail with ERROR_ACCESS_DENIED.
    for (const char* value : {"2", static_cast<const char*>(nullptr)}) {
        SetLastError(0);
        EXPECT_FALSE(WritePrivateProfileString("s", "k", value, ro.c_str()));
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    }
    EXPECT_EQ(readFile(ro), "[s]\nk=1\n");
    EXPECT_EQ(GetPrivateProfileInt("s", "k", 0, ro.c_str()), 1u) << "still readable";
}

TEST_F(ProfileTest, ReadingAMissingFileSaysSo)
{
    const std::string missing = m_dir + "/missing.ini";
    char buf[16];
    SetLastError(0);
    // The default comes back, 4 bytes for "dflt", and the last error names the missing file; the
    // integer form behaves the same.
    EXPECT_EQ(GetPrivateProfileString("a", "b", "dflt", buf, sizeof buf, missing.c_str()), 4u);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    SetLastError(0);
    EXPECT_EQ(GetPrivateProfileInt("a", "b", 7, missing.c_str()), 7u);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    SetLastError(0);
    GetPrivateProfileString("Section1", "GridHint", "", buf, sizeof buf, m_ini.c_str());
    EXPECT_EQ(GetLastError(), 0u) << "an existing file sets no error";
}

TEST_F(ProfileTest, TemporaryFilesOfAKilledWriterAreCleanedOnTheNextWrite)
{
    // A pid that surely has no process: a child that has been reaped.
    pid_t child = fork();
    if (child == 0) _exit(0);
    ASSERT_GT(child, 0);
    waitpid(child, nullptr, 0);
    // Temporaries are named after their target plus ".tmp", a pid and a six-character tail; only
    // the one whose pid has no process and whose target is the written file is removed.
    const std::string dead = m_ini + ".tmp" + std::to_string(child) + "Ab12Cd";
    const std::string live = m_ini + ".tmp" + std::to_string(getpid()) + "Ef34Gh";
    const std::string other = m_dir + "/Other.ini.tmp" + std::to_string(child) + "Ij56Kl";
    for (const std::string& f : {dead, live, other}) writeFile(f, "half written");
    // The write itself does the sweep; no separate call is made.
    ASSERT_TRUE(WritePrivateProfileString("Section1", "GridHint", "1", m_ini.c_str()));
    EXPECT_FALSE(std::filesystem::exists(dead));
    EXPECT_TRUE(std::filesystem::exists(live)) << "a live writer's file stays";
    EXPECT_TRUE(std::filesystem::exists(other)) << "another file's temporaries are not ours";
}

}  // namespace
