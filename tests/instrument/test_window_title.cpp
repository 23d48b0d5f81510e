// The window's title names the target of the waveform shown, on the
// offscreen platform as the window system sees it; the default target keeps
// the window's own caption.
#include "instrument/instrument.h"
#include "tests/support/picture_menu_fixture.h"

#include <string>

namespace {

using namespace picture_menu_fixture;

TEST_F(PictureMenu, TheTitleNamesTheTargetOfEachNewWaveform)
{
    const std::string own = FForm->Caption();
    EXPECT_EQ(own, "Eye Diagram for E2PR4");
    EXPECT_EQ(WindowTitle(PartialResponseTarget::E2pr4), own);
    Animate(30);
    EXPECT_EQ(FForm->Widget()->windowTitle().toStdString(), own);

    const std::pair<PartialResponseTarget, const char*> runs[] = {
        {PartialResponseTarget::Pr4, "Eye Diagram for PR4"},
        {PartialResponseTarget::Epr4, "Eye Diagram for EPR4"},
        {PartialResponseTarget::E2pr4, "Eye Diagram for E2PR4"},
    };
    for (const auto& [target, title] : runs) {
        FInstrument.target = target;
        Animate(30);
        EXPECT_EQ(FForm->Widget()->windowTitle().toStdString(), title);
    }
}

}  // namespace
