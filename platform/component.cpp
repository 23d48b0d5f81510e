/*
 * Keeps an owner's list in step with its components' lifetimes: construction appends, destruction
 * empties the component's own list, then takes it off its owner's.
 */
#include "platform/component.h"

#include <algorithm>

TComponent::TComponent(TComponent* owner) : FOwner(owner)
{
    if (FOwner)
        FOwner->InsertComponent(this);
}

TComponent::~TComponent()
{
    // Must run while FComponents still exists, since each child's destructor erases itself from
    // it.
    DestroyComponents();
    if (FOwner)
        FOwner->RemoveComponent(this);
}

void TComponent::DestroyComponents()
{
    // Each owned component removes itself from the list as it goes.
    while (!FComponents.empty())
        delete FComponents.back();
}

void TComponent::InsertComponent(TComponent* component)
{
    FComponents.push_back(component);
}

void TComponent::RemoveComponent(TComponent* component)
{
    auto it = std::find(FComponents.begin(), FComponents.end(), component);
    if (it != FComponents.end())
        FComponents.erase(it);
}
