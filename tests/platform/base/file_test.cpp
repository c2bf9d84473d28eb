/*
 * Tests the file classes from CFile.h against the real filesystem under a fresh temporary folder.
 * It covers opening modes and the cause each failure reports, rename and remove, and line reading
 * in CStdioFile. It also covers CMemFile growing in memory or staying fixed over a caller's block.
 * The fixture creates the folder in SetUp and deletes it with all its contents in TearDown, so
 * each test starts empty.
 */
#include "platform/base/CFile.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

class FileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp replaces the six X's in place with a unique name and creates the folder, so tmpl
        // holds its path afterwards.
        char tmpl[] = "/tmp/pv_file_test_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        m_dir = tmpl;
    }
    void TearDown() override
    {
        // The path is single-quoted for the shell, and a failing rm fails the test.
        const std::string cmd = "rm -rf '" + m_dir + "'";
        ASSERT_EQ(std::system(cmd.c_str()), 0);
    }
    std::string Path(const char* name) const { return m_dir + "/" + name; }

    std::string m_dir;
};

}  // namespace

TEST_F(FileTest, OpenModesAndFailures)
{
    const std::string path = Path("data.bin");
    CFileException e;
    CFile f;
    // With no file yet, the failure is reported through e with its cause and the path as given.
    EXPECT_FALSE(f.Open(path.c_str(), CFile::modeRead | CFile::shareDenyNone, &e));
    EXPECT_EQ(e.m_cause, CFileException::fileNotFound);
    EXPECT_EQ(e.m_strFileName, path.c_str());

    ASSERT_TRUE(f.Open(path.c_str(), CFile::modeCreate | CFile::modeWrite | CFile::shareExclusive, &e));
    f.Write("hello world", 11);
    EXPECT_EQ(f.GetLength(), 11u);
    f.Close();
    EXPECT_FALSE(f.IsOpen());

    // modeNoTruncate keeps the content; a Windows-style path reaches the same file.
    std::string winPath = path;
    // Every slash becomes a backslash; Open has to map them back for this to reach data.bin.
    for (char& c : winPath)
        if (c == '/') c = '\\';
    ASSERT_TRUE(f.Open(winPath.c_str(), CFile::modeCreate | CFile::modeNoTruncate | CFile::modeReadWrite));
    EXPECT_EQ(f.GetLength(), 11u);
    EXPECT_EQ(f.GetFileName(), "data.bin");
    // Seeking -5 from the end of the 11 bytes lands at offset 6, where world starts. The next read
    // gets five bytes and the one after it gets none.
    f.Seek(-5, CFile::end);
    char buf[16] = {};
    EXPECT_EQ(f.Read(buf, sizeof buf), 5u);
    EXPECT_STREQ(buf, "world");
    EXPECT_EQ(f.Read(buf, sizeof buf), 0u);
    f.SetLength(5);
    EXPECT_EQ(f.GetLength(), 5u);
    f.Close();

    // modeCreate alone truncates.
    ASSERT_TRUE(f.Open(path.c_str(), CFile::modeCreate | CFile::modeWrite));
    EXPECT_EQ(f.GetLength(), 0u);
    f.Close();

    // A folder is not a file.
    EXPECT_FALSE(f.Open(m_dir.c_str(), CFile::modeRead, &e));
    EXPECT_EQ(e.m_cause, CFileException::accessDenied);
    // A missing parent folder fails even with modeCreate, reported as fileNotFound.
    EXPECT_FALSE(f.Open(Path("missing/x.txt").c_str(), CFile::modeCreate | CFile::modeWrite, &e));
    EXPECT_EQ(e.m_cause, CFileException::fileNotFound);
    EXPECT_FALSE(f.Open("", CFile::modeRead, &e));
    // Nor is a FIFO without a writer (opening one would wait for ever) or a device.
    ASSERT_EQ(mkfifo(Path("fifo").c_str(), 0600), 0);
    // shareDenyNone does not make the FIFO openable: it is refused with genericException instead
    // of blocking the test.
    EXPECT_FALSE(f.Open(Path("fifo").c_str(), CFile::modeRead | CFile::shareDenyNone, &e));
    EXPECT_EQ(e.m_cause, CFileException::genericException);
    // /dev/zero is a device and is refused as well; CStdioFile in text mode must refuse the FIFO
    // too.
    EXPECT_FALSE(f.Open("/dev/zero", CFile::modeRead, &e));
    CStdioFile text;
    EXPECT_FALSE(text.Open(Path("fifo").c_str(), CFile::modeRead | CFile::typeText, &e));

    try {
        // The path-taking constructor throws CFileException instead of returning false, so
        // reaching ADD_FAILURE means it did not throw.
        CFile thrown(Path("nope").c_str(), CFile::modeRead);
        ADD_FAILURE();
    } catch (CFileException& ex) {
        EXPECT_EQ(ex.m_cause, CFileException::fileNotFound);
    }
    CFile closed;
    // Reading a CFile that was never opened throws.
    EXPECT_THROW(closed.Read(buf, 1), CFileException);
}

TEST_F(FileTest, RenameAndRemove)
{
    const std::string a = Path("a"), b = Path("b");
    {
        // f closes when the block ends, before the rename runs.
        CFile f(a.c_str(), CFile::modeCreate | CFile::modeWrite);
    }
    CFile::Rename(a.c_str(), b.c_str());
    EXPECT_NE(access(b.c_str(), F_OK), -1);
    CFile::Remove(b.c_str());
    EXPECT_EQ(access(b.c_str(), F_OK), -1);
    // Removing a file that is already gone throws.
    EXPECT_THROW(CFile::Remove(b.c_str()), CFileException);
}

TEST_F(FileTest, StdioReadStringHandlesLineEnds)
{
    const std::string path = Path("lines.txt");
    {
        CStdioFile out(path.c_str(), CFile::modeCreate | CFile::modeWrite | CFile::typeText);
        // The text mixes CRLF and LF endings, an empty line, and a last line with no ending. That
        // is 7 + 7 + 1 + 4 = 19 bytes, which GetLength confirms below, so text mode writes the
        // bytes unchanged.
        out.WriteString("first\r\nsecond\n\nlast");
    }
    CStdioFile in;
    ASSERT_TRUE(in.Open(path.c_str(), CFile::modeRead | CFile::typeText));
    CString line;
    const char* want[] = {"first", "second", "", "last"};
    for (const char* w : want) {
        ASSERT_TRUE(in.ReadString(line));
        EXPECT_EQ(line, w);
    }
    // At end of file, ReadString returns false and leaves the line empty.
    EXPECT_FALSE(in.ReadString(line));
    EXPECT_TRUE(line.IsEmpty());

    in.SeekToBegin();
    char buf[4];
    // The buffer form reads at most size minus one characters and terminates them, so four bytes
    // give fir.
    ASSERT_NE(in.ReadString(buf, sizeof buf), nullptr);
    EXPECT_STREQ(buf, "fir");
    EXPECT_EQ(in.GetLength(), 19u);
}

TEST(MemFile, GrowsOrStaysFixed)
{
    // 4 is the growth step; a hundred 3-byte writes still give 300 bytes.
    CMemFile mem(4);
    for (int i = 0; i < 100; ++i) mem.Write("abc", 3);
    EXPECT_EQ(mem.GetLength(), 300u);
    mem.Seek(310, CFile::begin);  // writing past the end fills the gap with zeros
    mem.Write("z", 1);
    EXPECT_EQ(mem.GetLength(), 311u);
    mem.Seek(299, CFile::begin);
    char buf[12];
    EXPECT_EQ(mem.Read(buf, sizeof buf), 12u);
    EXPECT_EQ(buf[0], 'c');
    // buf[0] is offset 299, the last c. Offsets 300 to 309 are the zero gap, so buf[5] is offset
    // 304. buf[11] is offset 310, the z.
    EXPECT_EQ(buf[5], '\0');
    EXPECT_EQ(buf[11], 'z');
    EXPECT_EQ(mem.Read(buf, sizeof buf), 0u);
    EXPECT_THROW(mem.Seek(-1, CFile::begin), CFileException);

    // Detach hands the block to the caller, who releases it with free, and leaves the file empty.
    BYTE* block = mem.Detach();
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(block[0], 'a');
    std::free(block);
    EXPECT_EQ(mem.GetLength(), 0u);

    BYTE fixed[4] = {1, 2, 3, 4};
    // With no growth step this is a fixed view: writes land in fixed itself. The later three-byte
    // write from offset 3 needs six bytes and throws diskFull.
    CMemFile view(fixed, sizeof fixed);
    EXPECT_EQ(view.GetLength(), 4u);
    view.Seek(2, CFile::begin);
    view.Write("\x09", 1);
    EXPECT_EQ(fixed[2], 9);
    try {
        view.Write("xyz", 3);
        ADD_FAILURE();
    } catch (CFileException& e) {
        EXPECT_EQ(e.m_cause, CFileException::diskFull);
    }
    // A memory file cannot be opened onto a path.
    EXPECT_FALSE(view.Open("x", CFile::modeRead));

    // A growable file over the caller's block moves out of it rather than freeing it.
    BYTE start[4] = {};
    {
        // The growth step of 16 makes it growable. Its length starts at 0 though the block holds
        // four bytes, and the first three bytes land in start. Reaching ten bytes moves the
        // content to a new block, and start is left to its owner.
        CMemFile grows(start, sizeof start, 16);
        EXPECT_EQ(grows.GetLength(), 0u);
        grows.Write("abc", 3);
        EXPECT_EQ(start[0], 'a');
        grows.Write("defghij", 7);
        EXPECT_EQ(grows.GetLength(), 10u);
        grows.SeekToBegin();
        char all[10];
        EXPECT_EQ(grows.Read(all, sizeof all), 10u);
        EXPECT_EQ(std::string(all, 10), "abcdefghij");
    }
}
