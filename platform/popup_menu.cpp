// popup_menu.cpp - menu items as QActions, a submenu as a QMenu, radio
// groups as exclusive QActionGroups. The items keep their own checked state
// and put it on the actions: Qt toggles a checkable action by itself when it
// is chosen, which is undone unless the item checks itself (AutoCheck).
#include "platform/popup_menu.h"

#include "platform/control.h"
#include "platform/exception_hook.h"

#include <QAction>
#include <QActionGroup>
#include <QKeySequence>
#include <QMenu>
#include <QShortcut>

#include <algorithm>

TMenuItem::TMenuItem(TComponent* owner) : TComponent(owner), FAction(std::make_unique<QAction>())
{
    QObject::connect(FAction.get(), &QAction::triggered, FAction.get(), [this] { Chosen(); });
}

TMenuItem::~TMenuItem()
{
    for (TMenuItem* item : FItems)
        item->FParent = nullptr;
    if (FParent)
        std::erase(FParent->FItems, this);
    // The action leaves its group and its menu as it goes.
    FAction.reset();
}

void TMenuItem::SetCaption(const std::string& caption)
{
    FCaption = caption;
    // A separator with text shows the text as a heading in some styles.
    const bool separator = caption == "-";
    FAction->setSeparator(separator);
    FAction->setText(separator ? QString() : QString::fromStdString(caption));
}

void TMenuItem::SetChecked(bool checked)
{
    FChecked = checked;
    ApplyCheckable();
    FAction->setChecked(checked);
    if (checked && FRadioItem)
        UncheckRadioSiblings();
}

void TMenuItem::SetRadioItem(bool radio)
{
    FRadioItem = radio;
    ApplyCheckable();
    Regroup();
}

void TMenuItem::SetGroupIndex(int group)
{
    FGroupIndex = group;
    Regroup();
}

void TMenuItem::SetAutoCheck(bool autoCheck)
{
    FAutoCheck = autoCheck;
    ApplyCheckable();
}

bool TMenuItem::Enabled() const
{
    return FAction->isEnabled();
}

void TMenuItem::SetEnabled(bool enabled)
{
    FAction->setEnabled(enabled);
}

void TMenuItem::Add(TMenuItem* item)
{
    if (item->FParent)
        std::erase(item->FParent->FItems, item);
    item->FParent = this;
    FItems.push_back(item);
    Submenu()->addAction(item->FAction.get());
    item->Regroup();
}

QMenu* TMenuItem::Submenu()
{
    if (!FSubmenu) {
        FSubmenu = std::make_unique<QMenu>();
        FAction->setMenu(FSubmenu.get());
    }
    return FSubmenu.get();
}

void TMenuItem::Click()
{
    if (OnClick)
        HandleExceptions([&] { OnClick(this); });
}

void TMenuItem::Chosen()
{
    if (FParent)
        for (TMenuItem* sibling : FParent->FItems)
            sibling->FAction->setChecked(sibling->FChecked);
    if (FAutoCheck)
        SetChecked(FRadioItem || !FChecked);
    Click();
}

void TMenuItem::ApplyCheckable()
{
    FAction->setCheckable(FRadioItem || FAutoCheck || FChecked);
}

void TMenuItem::Regroup()
{
    if (QActionGroup* group = FAction->actionGroup())
        group->removeAction(FAction.get());
    if (!FParent || !FRadioItem)
        return;
    std::unique_ptr<QActionGroup>& group = FParent->FRadioGroups[FGroupIndex];
    if (!group) {
        group = std::make_unique<QActionGroup>(nullptr);
        // The items decide what is checked; the group only draws them as radio buttons.
        group->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
    }
    group->addAction(FAction.get());
}

void TMenuItem::UncheckRadioSiblings()
{
    if (!FParent)
        return;
    for (TMenuItem* sibling : FParent->FItems)
        if (sibling != this && sibling->FRadioItem && sibling->FGroupIndex == FGroupIndex
            && sibling->FChecked) {
            sibling->FChecked = false;
            sibling->FAction->setChecked(false);
        }
}

TPopupMenu::TPopupMenu(TComponent* owner) : TComponent(owner), FItems(new TMenuItem(this))
{
    FItems->Name = "Items";
}

TPopupMenu::~TPopupMenu() = default;

void TPopupMenu::Popup(int x, int y)
{
    FItems->Submenu()->popup(QPoint(x, y));
}

void AttachPopupMenu(TControl& control, TPopupMenu& menu)
{
    QWidget* widget = control.Widget();
    QMenu* shown = menu.Items()->Submenu();
    // Connections made in the menu's context end when the menu goes.
    widget->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(widget, &QWidget::customContextMenuRequested, shown,
        [widget, shown](const QPoint& at) { shown->popup(widget->mapToGlobal(at)); });
    for (const QKeySequence& keys :
        {QKeySequence(Qt::Key_Menu), QKeySequence(Qt::SHIFT | Qt::Key_F10)}) {
        auto* shortcut = new QShortcut(keys, widget);
        QObject::connect(shortcut, &QShortcut::activated, shown,
            [widget, shown] { shown->popup(widget->mapToGlobal(QPoint(0, 0))); });
    }
}
