// registration.h - component registration for a visual design environment.
//
// RegisterComponents places classes on a named page of the component
// palette; RegisteredComponents tells which classes stand on a page, in the
// order they were registered; FindRegisteredComponent tells on which page a
// class stands, for a design environment that shows the classes by page.
#pragma once

#include "platform/component.h"

#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

// A class reference: its name and how to create one with an owner.
struct TComponentClass {
    const char* ClassName;
    TComponent* (*Create)(TComponent* owner);

    bool operator==(const TComponentClass& other) const { return Create == other.Create; }
};

template <class T> TComponentClass ClassOf(const char* className)
{
    return {className, [](TComponent* owner) -> TComponent* { return new T(owner); }};
}

void RegisterComponents(const std::string& page, std::initializer_list<TComponentClass> classes);
std::vector<TComponentClass> RegisteredComponents(const std::string& page);

// A registered class and the page it was placed on.
struct TRegisteredComponent {
    std::string page;
    TComponentClass componentClass;
};
// The registration of a class of that name (on the first page by name when
// it stands on several); nullopt when there is none.
std::optional<TRegisteredComponent> FindRegisteredComponent(const std::string& className);
