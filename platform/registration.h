// registration.h - component registration for a visual design environment.
//
// RegisterComponents places classes on a named page of the component
// palette; RegisteredComponents tells which classes stand on a page, in the
// order they were registered.
#pragma once

#include "platform/component.h"

#include <initializer_list>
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
