// The units of the whole tree stand in one order: no unit reaches, through
// the headers its header and source include, back to itself. A unit is a
// header and its source together (platform/control.h and
// platform/control.cpp), named by its path from the top without extension.
// The folders stand on a ladder too (docs/design.md): a unit includes units
// of its own folder and of the folders its folder's row lets it, no others.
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

// The unit a line such as `#include "platform/form.h"` names
// ("platform/form"), or empty for a system header or a generated file.
// (Plain string work: std::regex trips a false maybe-uninitialized warning
// in g++ 12 under the sanitizers.)
std::string IncludedUnit(const std::string& line)
{
    const auto first = line.find_first_not_of(" \t");
    if (first == std::string::npos || line[first] != '#')
        return {};
    const auto directive = line.find_first_not_of(" \t", first + 1);
    if (directive == std::string::npos || line.compare(directive, 7, "include") != 0)
        return {};
    const auto open = line.find_first_not_of(" \t", directive + 7);
    if (open == std::string::npos || line[open] != '"')
        return {};
    const auto close = line.find(".h\"", open + 1);
    if (close == std::string::npos)
        return {};
    const std::string unit = line.substr(open + 1, close - open - 1);
    return unit.find('/') == std::string::npos ? std::string() : unit;
}

// Every header and source below top, but the build folders and the tests.
TIncludeGraph TreeIncludes(const std::filesystem::path& top)
{
    TIncludeGraph graph;
    auto entry = std::filesystem::recursive_directory_iterator(top);
    for (; entry != std::filesystem::recursive_directory_iterator(); ++entry) {
        const std::string name = entry->path().filename().string();
        if (entry->is_directory()
            && (name.starts_with("build") || name.starts_with(".") || name == "tests")) {
            entry.disable_recursion_pending();
            continue;
        }
        const std::string extension = entry->path().extension().string();
        if (extension != ".h" && extension != ".cpp")
            continue;
        std::filesystem::path relative = std::filesystem::relative(entry->path(), top);
        const std::string unit = relative.replace_extension().generic_string();
        std::set<std::string>& uses = graph[unit];
        std::ifstream file(entry->path());
        for (std::string line; std::getline(file, line);)
            if (const std::string used = IncludedUnit(line); !used.empty() && used != unit)
                uses.insert(used);
    }
    return graph;
}

// Which folders each folder's units may include besides their own: the
// ladder of the libraries, lowest first. Top-level sources (main.cpp) are
// the folder "".
const std::map<std::string, std::set<std::string>> kFolderLadder = {
    {"kernels", {}},
    {"files", {}},
    {"error_rate", {"kernels"}},
    {"detection", {"kernels"}},
    {"cluster", {"error_rate", "kernels", "files"}},
    {"platform", {"kernels"}},
    {"ximage3", {"kernels", "files", "platform"}},
    {"desktop", {"files"}},
    {"main_window/simulation", {"kernels", "ximage3"}},
    {"main_window", {"kernels", "platform", "ximage3", "main_window/simulation"}},
    {"signal_models", {"kernels", "ximage3", "main_window/simulation"}},
    {"channel_experiment",
        {"kernels", "main_window/simulation", "signal_models", "detection", "error_rate"}},
    {"plots", {"kernels", "files", "platform", "main_window/simulation", "error_rate"}},
    {"instrument",
        {"kernels", "files", "desktop", "platform", "ximage3", "main_window/simulation",
            "main_window", "signal_models", "plots", "error_rate", "channel_experiment"}},
    {"modes",
        {"kernels", "files", "desktop", "platform", "ximage3", "main_window/simulation",
            "main_window", "signal_models", "plots", "error_rate", "instrument",
            "channel_experiment"}},
    {"",
        {"desktop", "platform", "main_window", "main_window/simulation", "instrument", "modes",
            "channel_experiment", "cluster"}},
    {"designer", {"platform", "ximage3"}},
    {"examples", {"platform", "ximage3"}},
    {"bench",
        {"kernels", "files", "desktop", "platform", "ximage3", "main_window/simulation",
            "main_window", "signal_models", "plots", "instrument", "modes", "error_rate",
            "detection", "channel_experiment"}},
};

std::string FolderOf(const std::string& unit)
{
    const auto slash = unit.rfind('/');
    return slash == std::string::npos ? std::string() : unit.substr(0, slash);
}

// Every include that climbs the ladder the wrong way (or leaves it), as
// "unit -> included unit" lines.
std::string IncludesOffTheLadder(const TIncludeGraph& graph)
{
    std::string off;
    for (const auto& [unit, uses] : graph) {
        const std::string folder = FolderOf(unit);
        const auto row = kFolderLadder.find(folder);
        if (row == kFolderLadder.end()) {
            off += "folder '" + folder + "' (of " + unit + ") is not on the ladder\n";
            continue;
        }
        for (const std::string& used : uses)
            if (FolderOf(used) != folder && !row->second.count(FolderOf(used)))
                off += unit + " -> " + used + "\n";
    }
    return off;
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

TEST(IncludeLadder, UnitsOfTheWholeTreeIncludeEachOtherInOneOrder)
{
    const TIncludeGraph graph = TreeIncludes(EYEDIAGRAM_SOURCE_DIR);
    for (const char* unit : {"platform/form", "main_window/main_form", "instrument/instrument",
             "main_window/simulation/channel_model", "kernels/vector_support", "desktop/display"})
        ASSERT_TRUE(graph.count(unit)) << unit;
    EXPECT_TRUE(graph.at("platform/form").count("platform/control")) << "the reader sees includes";
    EXPECT_TRUE(graph.at("main_window/simulation/channel_model")
                    .count("main_window/simulation/pulse_kernels"));
    EXPECT_EQ(FindCircle(graph), "");
}

TEST(IncludeLadder, FindsAnIncludeThatClimbsTheWrongWay)
{
    EXPECT_EQ(IncludesOffTheLadder({{"kernels/fade_kernels", {"platform/gdi"}}}),
        "kernels/fade_kernels -> platform/gdi\n");
    EXPECT_EQ(IncludesOffTheLadder({{"platform/form", {"platform/control", "kernels/x"}}}), "");
    EXPECT_NE(IncludesOffTheLadder({{"nowhere/unit", {}}}), "");
}

TEST(IncludeLadder, EveryFolderIncludesOnlyFoldersBelowIt)
{
    EXPECT_EQ(IncludesOffTheLadder(TreeIncludes(EYEDIAGRAM_SOURCE_DIR)), "");
}
