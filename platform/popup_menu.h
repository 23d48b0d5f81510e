// popup_menu.h - TPopupMenu and TMenuItem: a context menu of the component
// library's kind.
//
// A menu item has a caption ('&' marks its accelerator letter; "-" makes the
// item a separator line), may be checked, and runs OnClick when it is
// chosen. An item with sub-items (Add) opens them as a submenu. Radio items
// of one parent that share a GroupIndex are exclusive: checking one
// unchecks the others, and they show as radio buttons. With AutoCheck,
// choosing an item checks it (a radio item) or toggles it before OnClick
// runs; without, only the program changes Checked.
//
// TPopupMenu::Items is the menu's root item, whose sub-items the menu
// shows. Popup shows the menu at a point of the screen and returns at once:
// the choice, if any, runs from the event processing that delivers it, and
// an exception leaving OnClick goes to the exception hook.
//
// AttachPopupMenu gives a control the menu as its context menu: a right
// click on the control opens it at the pointer; the Menu key and Shift+F10
// anywhere in the control's window open it at the control's top-left corner.
#pragma once

#include "platform/component.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

class QAction;
class QActionGroup;
class QMenu;
class TControl;

class TMenuItem : public TComponent {
public:
    explicit TMenuItem(TComponent* owner);
    ~TMenuItem() override;

    std::string Caption() const { return FCaption; }
    void SetCaption(const std::string& caption);
    bool Checked() const { return FChecked; }
    void SetChecked(bool checked);
    bool RadioItem() const { return FRadioItem; }
    void SetRadioItem(bool radio);
    int GroupIndex() const { return FGroupIndex; }
    void SetGroupIndex(int group);
    bool Enabled() const;
    void SetEnabled(bool enabled);
    bool AutoCheck() const { return FAutoCheck; }
    void SetAutoCheck(bool autoCheck);

    // Makes item a sub-item of this one, after the others.
    void Add(TMenuItem* item);
    int Count() const { return static_cast<int>(FItems.size()); }
    TMenuItem* Items(int index) const { return FItems[static_cast<size_t>(index)]; }
    TMenuItem* Parent() const { return FParent; }

    // Runs OnClick as choosing the item does.
    void Click();

    TNotifyEvent OnClick;

    // The toolkit's objects behind the item (for the layer and its tests).
    QAction* Action() const { return FAction.get(); }
    QMenu* Submenu();

private:
    void Chosen();
    void ApplyCheckable();
    void Regroup();
    void UncheckRadioSiblings();

    std::unique_ptr<QAction> FAction;
    std::unique_ptr<QMenu> FSubmenu;
    std::map<int, std::unique_ptr<QActionGroup>> FRadioGroups;  // of the sub-items, by GroupIndex
    std::vector<TMenuItem*> FItems;
    TMenuItem* FParent = nullptr;
    std::string FCaption;
    bool FChecked = false;
    bool FRadioItem = false;
    bool FAutoCheck = false;
    int FGroupIndex = 0;
};

class TPopupMenu : public TComponent {
public:
    explicit TPopupMenu(TComponent* owner);
    ~TPopupMenu() override;

    TMenuItem* Items() const { return FItems; }
    // Screen coordinates.
    void Popup(int x, int y);

private:
    TMenuItem* FItems;
};

void AttachPopupMenu(TControl& control, TPopupMenu& menu);
