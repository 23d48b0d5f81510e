// TPopupMenu and TMenuItem: check marks as the component library keeps
// them, and the context menu opened by a right click, the Menu key and
// Shift+F10 sent through the window system (offscreen), then chosen from
// with the keyboard.
#include "platform/button.h"
#include "platform/form.h"
#include "platform/image.h"
#include "platform/popup_menu.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QMenu>
#include <QTest>

#include <memory>
#include <vector>

namespace {

// Tests a popup menu first through its items alone and then through a window. The base fixture
// holds the menu, and items made by Add record themselves in FChosen when chosen, so a test can
// compare what was chosen and in which order. AttachedMenu adds a form with a focused button and a
// picture carrying the menu. Its tests send mouse and key input to the window, wait for the menu
// with Open and then choose by keyboard.
class PopupMenuTest : public testing::Test {
protected:
    TMenuItem* Add(TMenuItem* parent, const char* caption)
    {
        // The menu owns each item, however deep it sits; parent->Add only gives it its place in
        // the tree.
        auto* item = new TMenuItem(&FMenu);
        item->SetCaption(caption);
        item->OnClick = [this, item](TObject*) { FChosen.push_back(item); };
        parent->Add(item);
        return item;
    }
    TMenuItem* AddRadio(TMenuItem* parent, const char* caption, int group)
    {
        TMenuItem* item = Add(parent, caption);
        item->SetRadioItem(true);
        item->SetGroupIndex(group);
        item->SetAutoCheck(true);
        return item;
    }

    TPopupMenu FMenu{nullptr};
    std::vector<TMenuItem*> FChosen;
};

TEST_F(PopupMenuTest, RadioItemsOfAGroupExcludeEachOtherAndOnlyAutoCheckChecksOnChoosing)
{
    TMenuItem* a = AddRadio(FMenu.Items(), "&A", 1);
    TMenuItem* b = AddRadio(FMenu.Items(), "&B", 1);
    TMenuItem* other = AddRadio(FMenu.Items(), "&Other group", 2);
    TMenuItem* manual = AddRadio(FMenu.Items(), "&Manual", 3);
    TMenuItem* manualChecked = AddRadio(FMenu.Items(), "Manual &checked", 3);
    manual->SetAutoCheck(false);
    manualChecked->SetAutoCheck(false);
    a->SetChecked(true);
    other->SetChecked(true);
    // Gives group 3 a checked item that would lose its mark if choosing manual checked it by
    // mistake.
    manualChecked->SetChecked(true);

    b->Action()->trigger();
    EXPECT_TRUE(b->Checked());
    EXPECT_FALSE(a->Checked());
    EXPECT_TRUE(other->Checked()) << "another group";
    manual->Action()->trigger();
    EXPECT_FALSE(manual->Checked()) << "only the program checks an item without AutoCheck";
    EXPECT_TRUE(manualChecked->Checked());
    // Qt toggles a checkable action by itself when it is triggered, so the action's mark is
    // compared with the item's own state to catch the two drifting apart.
    for (TMenuItem* item : {a, b, other, manual, manualChecked})
        EXPECT_EQ(item->Action()->isChecked(), item->Checked()) << item->Caption();
    // manual is listed although it stayed unchecked: its OnClick runs in either case.
    EXPECT_EQ(FChosen, (std::vector<TMenuItem*>{b, manual}));
    EXPECT_TRUE(b->Action()->actionGroup() && b->Action()->actionGroup()->isExclusive())
        << "shown as a radio button";
}

TEST_F(PopupMenuTest, SubItemsFormASubmenuAndLeaveItWhenDestroyed)
{
    TMenuItem* sub = Add(FMenu.Items(), "&More");
    TMenuItem* inner = Add(sub, "&Inner");
    TMenuItem* line = Add(sub, "-");
    EXPECT_EQ(sub->Action()->menu(), sub->Submenu());
    EXPECT_EQ(sub->Submenu()->actions(), (QList<QAction*>{inner->Action(), line->Action()}));
    EXPECT_TRUE(line->Action()->isSeparator());
    // Deleted directly and not through its owner; it has to vanish from the parent's count and
    // from the Qt submenu alike.
    delete inner;
    EXPECT_EQ(sub->Count(), 1);
    EXPECT_EQ(sub->Submenu()->actions(), QList<QAction*>{line->Action()});
}

// A window with a button that has the focus, and a picture to the right of
// it that carries the menu.
class AttachedMenu : public PopupMenuTest {
protected:
    void SetUp() override
    {
        FForm.SetClientSize(300, 200);
        FButton->SetParent(&FForm);
        FButton->SetBounds(10, 10, 75, 25);
        FPicture->SetParent(&FForm);
        FPicture->SetBounds(100, 50, 150, 100);
        FFirst = Add(FMenu.Items(), "&First");
        FSecond = Add(FMenu.Items(), "&Second");
        AttachPopupMenu(*FPicture, FMenu);
        FForm.Show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(FForm.Widget()));
        // The button, not the picture, has the focus, so the key test shows that the menu opens
        // even when the keys go to another control.
        FButton->SetFocus();
    }
    void TearDown() override
    {
        // Closes a menu that a failed test left open, before the form and the menu are destroyed.
        if (QWidget* open = QApplication::activePopupWidget())
            open->close();
    }

    QWindow* Window() { return FForm.Widget()->windowHandle(); }
    QMenu* Shown() { return FMenu.Items()->Submenu(); }
    bool Open()
    {
        return QTest::qWaitFor([&] { return Shown()->isVisible(); }, 2000);
    }
    QPoint PictureCorner() { return FPicture->Widget()->mapToGlobal(QPoint(0, 0)); }

    // Has to stand before the button and the picture, whose initialisers pass its address as
    // owner; members are built in the order they are declared.
    TForm FForm{nullptr};
    TButton* FButton = new TButton(&FForm);
    TImage* FPicture = new TImage(&FForm);
    TMenuItem* FFirst = nullptr;
    TMenuItem* FSecond = nullptr;
};

TEST_F(AttachedMenu, RightClickOnThePictureOpensItAtThePointer)
{
    // The picture covers x from 100 to 249 and y from 50 to 149, so (20, 150) misses it, and the
    // button too, while (130, 70) below lies inside.
    QTest::mouseClick(Window(), Qt::LeftButton, {}, QPoint(20, 150));
    EXPECT_FALSE(Shown()->isVisible()) << "a left click outside the picture";
    QTest::mouseClick(Window(), Qt::RightButton, {}, QPoint(20, 150));
    EXPECT_FALSE(Shown()->isVisible()) << "a right click outside the picture";

    QTest::mouseClick(Window(), Qt::RightButton, {}, QPoint(130, 70));
    ASSERT_TRUE(Open());
    EXPECT_EQ(Shown()->pos(), FForm.Widget()->mapToGlobal(QPoint(130, 70)));
    // The first Down selects "&First" and the second "&Second", which Return then chooses.
    QTest::keyClick(Shown(), Qt::Key_Down);
    QTest::keyClick(Shown(), Qt::Key_Down);
    QTest::keyClick(Shown(), Qt::Key_Return);
    EXPECT_FALSE(Shown()->isVisible());
    EXPECT_EQ(FChosen, std::vector<TMenuItem*>{FSecond});
}

TEST_F(AttachedMenu, MenuKeyAndShiftF10OpenItAtThePicture)
{
    for (const QKeyCombination keys :
        {QKeyCombination(Qt::Key_Menu), QKeyCombination(Qt::ShiftModifier, Qt::Key_F10)}) {
        SCOPED_TRACE(QKeySequence(keys).toString().toStdString());
        QTest::keyClick(Window(), keys.key(), keys.keyboardModifiers());
        ASSERT_TRUE(Open());
        // A key press carries no pointer position, so the menu is expected at the picture's top
        // left corner.
        EXPECT_EQ(Shown()->pos(), PictureCorner());
        QTest::keyClick(Shown(), Qt::Key_F);  // the accelerator of "&First"
        EXPECT_FALSE(Shown()->isVisible());
    }
    // One entry for each way of opening the menu.
    EXPECT_EQ(FChosen, (std::vector<TMenuItem*>{FFirst, FFirst}));
}

}  // namespace
