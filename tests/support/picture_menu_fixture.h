// picture_menu_fixture.h - the main window with the instrument installed as
// the program installs it, driven as a user drives it on the offscreen
// platform: a right click through the window system opens the picture's
// menu, keys choose from it, and its dialogs are answered as they show. The
// generator counts the work the loop did: 780 draws a synthesis, 15 a frame.
#pragma once

#include "instrument/install.h"
#include "instrument/instrument.h"
#include "instrument/picture_menu.h"
#include "main_window/main_form.h"
#include "main_window/simulation/channel_model.h"
#include "main_window/simulation/eye_frame.h"
#include "platform/application.h"
#include "platform/open_dialog.h"
#include "tests/support/random_sequence.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <cstdint>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

namespace picture_menu_fixture {

using random_sequence::DrawsBetween;

constexpr int kSynthesisDraws = kBitCells;
constexpr int kFrameDraws = kTracesPerFrame;

inline double Seconds(clockid_t clock)
{
    timespec t{};
    clock_gettime(clock, &t);
    return double(t.tv_sec) + 1e-9 * double(t.tv_nsec);
}

inline std::vector<std::string> Captions(TMenuItem* parent)
{
    std::vector<std::string> captions;
    for (int i = 0; i < parent->Count(); ++i)
        captions.push_back(parent->Items(i)->Caption());
    return captions;
}

inline std::vector<bool> Checks(TMenuItem* parent)
{
    std::vector<bool> checks;
    for (int i = 0; i < parent->Count(); ++i)
        checks.push_back(parent->Items(i)->Checked());
    return checks;
}

// Answers the next file dialog with name, as typed into its name box and
// confirmed with its accept button.
inline void AnswerNextDialog(const QString& name)
{
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, [poll, name] {
        QFileDialog* dialog = ActiveOpenDialog();
        if (!dialog || !dialog->isVisible())
            return;
        poll->stop();
        poll->deleteLater();
        dialog->findChild<QLineEdit*>("fileNameEdit")->setText(name);
        auto* buttons = dialog->findChild<QDialogButtonBox*>("buttonBox");
        QPushButton* accept = buttons->button(QDialogButtonBox::Save)
            ? buttons->button(QDialogButtonBox::Save)
            : buttons->button(QDialogButtonBox::Open);
        QTest::mouseClick(accept, Qt::LeftButton);
        if (dialog->isVisible())
            dialog->reject();  // refused: the expectations report it
    });
    poll->start(10);
}

// Cancels the next file dialog with its Cancel button; *seen, when given,
// tells that it showed.
inline void CancelNextDialog(bool* seen = nullptr)
{
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, [poll, seen] {
        QFileDialog* dialog = ActiveOpenDialog();
        if (!dialog || !dialog->isVisible())
            return;
        poll->stop();
        poll->deleteLater();
        if (seen)
            *seen = true;
        auto* buttons = dialog->findChild<QDialogButtonBox*>("buttonBox");
        QTest::mouseClick(buttons->button(QDialogButtonBox::Cancel), Qt::LeftButton);
        if (dialog->isVisible())
            dialog->reject();
    });
    poll->start(10);
}

// The main window with an instrument installed as the program installs it,
// shown on the offscreen platform.
class PictureMenu : public testing::Test {
protected:
    void SetUp() override
    {
        FForm = std::make_unique<TForm1>(nullptr);
        FForm->AfterConstruction();
        InstallInstrument(FInstrument, *FForm);
        FForm->Show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(FForm->Widget()));
        FMenu = FInstrument.Menu();
        ASSERT_NE(FMenu, nullptr);
        StopFlag = 0;
    }
    void TearDown() override
    {
        Application.ProcessMessages();
        FForm.reset();
    }

    QMenu* Shown() { return FMenu->Items()->Submenu(); }
    TMenuItem* Item(int index) { return FMenu->Items()->Items(index); }

    // A right click on the picture, then the keys, each to the FMenu that is
    // open when it is typed.
    void Choose(const std::vector<Qt::Key>& keys)
    {
        QTest::mouseClick(FForm->Widget()->windowHandle(), Qt::RightButton, {}, QPoint(300, 200));
        ASSERT_TRUE(QTest::qWaitFor([&] { return Shown()->isVisible(); }, 2000));
        for (const Qt::Key key : keys) {
            QWidget* open = QApplication::activePopupWidget();
            ASSERT_NE(open, nullptr);
            QTest::keyClick(open, key);
        }
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr) << "the menu closed";
    }

    // Animates for about the given time; returns the frames drawn.
    long Animate(int milliseconds)
    {
        const uint32_t before = RandomState;
        QTimer::singleShot(milliseconds,
            [&] { static_cast<QAbstractButton*>(FForm->Button2->Widget())->click(); });
        static_cast<QAbstractButton*>(FForm->Button1->Widget())->click();
        return (DrawsBetween(before, RandomState) - kSynthesisDraws) / kFrameDraws;
    }

    uint8_t* Layer() { return FForm->xmg->FRowTables[0][0]; }
    std::vector<uint8_t> LayerBytes() { return {Layer(), Layer() + 504 * 400}; }

    TInstrument FInstrument;
    std::unique_ptr<TForm1> FForm;
    TPictureMenu* FMenu = nullptr;
    QTemporaryDir FFolder;
};

}  // namespace picture_menu_fixture
