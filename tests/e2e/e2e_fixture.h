#pragma once
// The real programs started headless in a folder of their own, with their own registry and
// message-box log; the second fixture installs a 200-person sample first.

#include "platform/base/textcase.h"
#include "tools/pvsample/SampleData.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace e2e {

namespace fs = std::filesystem;

class ParavelE2E : public ::testing::Test {
protected:
    void SetUp() override
    {
        root = fs::temp_directory_path() / ("pv_e2e_" + std::to_string(::getpid()) + "_" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root);
        fs::create_directories(root / "registry");
    }
    void TearDown() override { fs::remove_all(root); }

    // Runs a command with the test's registry and message-box log; answers its exit status.
    int run(const std::string& command, const std::string& extraEnv = "")
    {
        const std::string line = "env PV_BACKEND=headless PV_REGISTRY_DIR='" + (root / "registry").string() +
                                 "' PV_MSGBOX_LOG='" + (root / "boxes.log").string() + "' " + extraEnv +
                                 " timeout 120 " + command + " >'" + (root / "out.txt").string() + "' 2>&1";
        int status = std::system(line.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    std::vector<std::string> boxes() const
    {
        std::vector<std::string> lines;
        std::ifstream in(root / "boxes.log");
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }

    fs::path root;
};

class ParavelSampleE2E : public ParavelE2E {
protected:
    void SetUp() override
    {
        ParavelE2E::SetUp();
        ASSERT_EQ(run(std::string(PVSAMPLE_BIN) + " '" + (root / "sample").string() + "' --people 200 --register"), 0);
    }
    int pvreg(const std::string& args) { return run(std::string(PVREG_BIN) + " " + args); }
};

// "First Last" of the sample's people in the directory's default order: last name, then first
// name, by rank, records of equal names in key order.
inline std::vector<std::string> PeopleInDefaultOrder()
{
    const pvsample::School school = pvsample::MakeSchool(200, 1);
    const auto& d = school.data;
    std::vector<size_t> order(d.rows.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    const size_t last = d.FieldIndex("Last Name"), first = d.FieldIndex("First Name");
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        return std::pair(PvRankKey(d.rows[a][last]), PvRankKey(d.rows[a][first])) <
               std::pair(PvRankKey(d.rows[b][last]), PvRankKey(d.rows[b][first]));
    });
    std::vector<std::string> people;
    for (size_t i : order) people.push_back(d.rows[i][first] + " " + d.rows[i][last]);
    return people;
}

// The person in a row (from 0) of the default order.
inline std::string PersonInRow(size_t row) { return PeopleInDefaultOrder().at(row); }

}  // namespace e2e
