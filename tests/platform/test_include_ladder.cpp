// The platform units stand in one order: no unit reaches, through the
// headers its header and source include, back to itself. A unit is a
// header and its source together (control.h and control.cpp).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {
using TIncludeGraph = std::map<std::string, std::set<std::string>>;

// The unit a line such as `#include "platform/form.h"` names, or empty.
// (Plain string work: std::regex trips a false maybe-uninitialized warning
// in g++ 12 under the sanitizers.)
std::string IncludedPlatformUnit(const std::string& line)
{
    const auto first = line.find_first_not_of(" \t");
    if (first == std::string::npos || line[first] != '#')
        return {};
    const auto directive = line.find_first_not_of(" \t", first + 1);
    if (directive == std::string::npos || line.compare(directive, 7, "include") != 0)
        return {};
    const std::string prefix = "\"platform/";
    const auto open = line.find_first_not_of(" \t", directive + 7);
    if (open == std::string::npos || line.compare(open, prefix.size(), prefix) != 0)
        return {};
    const auto name = open + prefix.size();
    const auto close = line.find(".h\"", name);
    return close == std::string::npos ? std::string() : line.substr(name, close - name);
}

TIncludeGraph PlatformIncludes(const std::filesystem::path& folder)
{
    TIncludeGraph graph;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        const std::string extension = entry.path().extension().string();
        if (extension != ".h" && extension != ".cpp")
            continue;
        const std::string unit = entry.path().stem().string();
        std::set<std::string>& uses = graph[unit];
        std::ifstream file(entry.path());
        for (std::string line; std::getline(file, line);)
            if (const std::string used = IncludedPlatformUnit(line); !used.empty() && used != unit)
                uses.insert(used);
    }
    return graph;
}

// A circle through the graph as "a -> b -> a", or empty when there is none.
std::string FindCircle(const TIncludeGraph& graph)
{
    std::map<std::string, int> state;  // 1 on the current path, 2 finished
    std::vector<std::string> path;
    std::string circle;
    auto visit = [&](auto&& self, const std::string& unit) -> void {
        state[unit] = 1;
        path.push_back(unit);
        if (auto it = graph.find(unit); it != graph.end())
            for (const std::string& next : it->second) {
                if (!circle.empty())
                    return;
                if (state[next] == 1) {
                    auto from = std::find(path.begin(), path.end(), next);
                    for (; from != path.end(); ++from)
                        circle += *from + " -> ";
                    circle += next;
                    return;
                }
                if (state[next] == 0)
                    self(self, next);
            }
        path.pop_back();
        state[unit] = 2;
    };
    for (const auto& [unit, uses] : graph)
        if (state[unit] == 0 && circle.empty())
            visit(visit, unit);
    return circle;
}
}  // namespace

TEST(IncludeLadder, FindsACircleWhereThereIsOne)
{
    const TIncludeGraph circular = {{"application", {"form"}}, {"form", {"control"}},
        {"control", {"application", "component"}}, {"component", {}}};
    EXPECT_EQ(FindCircle(circular), "application -> form -> control -> application");
    const TIncludeGraph straight
        = {{"application", {"form", "control"}}, {"form", {"control"}}, {"control", {}}};
    EXPECT_EQ(FindCircle(straight), "");
}

TEST(IncludeLadder, PlatformUnitsIncludeEachOtherInOneOrder)
{
    const TIncludeGraph graph = PlatformIncludes(EYEDIAGRAM_SOURCE_DIR "/platform");
    ASSERT_TRUE(graph.count("control") && graph.count("form") && graph.count("application"));
    EXPECT_TRUE(graph.at("form").count("control")) << "the reader sees the includes";
    EXPECT_EQ(FindCircle(graph), "");
}
