/*
 * Keeps one map from page name to the classes registered there; registration appends to it, and
 * both lookups return copies and add no page.
 */
#include "platform/registration.h"

#include <map>

namespace {
std::map<std::string, std::vector<TComponentClass>>& Pages()
{
    // Built on first use, so registrations run from other files' static initialisers find it
    // ready.
    static std::map<std::string, std::vector<TComponentClass>> pages;
    return pages;
}
}  // namespace

void RegisterComponents(const std::string& page, std::initializer_list<TComponentClass> classes)
{
    auto& entries = Pages()[page];
    for (const TComponentClass& c : classes)
        entries.push_back(c);
}

std::vector<TComponentClass> RegisteredComponents(const std::string& page)
{
    // find, unlike [], leaves an unknown page out of the map.
    auto it = Pages().find(page);
    return it == Pages().end() ? std::vector<TComponentClass>{} : it->second;
}

std::optional<TRegisteredComponent> FindRegisteredComponent(const std::string& className)
{
    for (const auto& [page, classes] : Pages())
        for (const TComponentClass& c : classes)
            if (className == c.ClassName)
                return TRegisteredComponent{page, c};
    return std::nullopt;
}
