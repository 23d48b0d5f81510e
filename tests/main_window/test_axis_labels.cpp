// The axis labels as "&Run" draws them on the window's surface, in the face
// that stands in for the layout's "MS Sans Serif" and in each face it may
// fall back to: every label leaves at least two columns of background before
// its long tick at x = 32. Without any of those faces the program warns,
// once, in one line.
#include "main_window/label_face_warning.h"
#include "main_window/main_form.h"
#include "platform/application.h"
#include "platform/layout_faces.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>

#include <algorithm>
#include <array>
#include <cctype>
#include <sstream>
#include <string>

namespace {

constexpr int kLongTickLeft = 32;
constexpr int kClearance = 2;

TEST(AxisLabelFaces, TheFirstChoiceIsInstalledAndStandsIn)
{
    EXPECT_EQ(FirstInstalledFace(kSansSerifFaces), kSansSerifFaces[0]);
    EXPECT_EQ(Application.LayoutFace(), kSansSerifFaces[0]);
}

TEST(AxisLabelFaces, WithoutAFaceTheProgramWarnsInOneLineNamingEveryChoice)
{
    std::ostringstream found;
    WarnIfNoLabelFace(kSansSerifFaces[0], found);
    EXPECT_EQ(found.str(), "");

    std::ostringstream none;
    WarnIfNoLabelFace("", none);
    const std::string line = none.str();
    EXPECT_EQ(line.rfind("eyediagram: no font for the axis labels: ", 0), 0u) << line;
    EXPECT_EQ(std::count(line.begin(), line.end(), '\n'), 1) << line;
    EXPECT_TRUE(line.ends_with("\n")) << line;
    for (const char* face : kSansSerifFaces)
        EXPECT_NE(line.find(face), std::string::npos) << face;
    EXPECT_NE(line.find("fonts-liberation2"), std::string::npos) << line;
}

class AxisLabels : public testing::TestWithParam<const char*> {};

TEST_P(AxisLabels, LeaveTwoColumnsOfBackgroundBeforeTheirTicks)
{
    const std::string face = GetParam();
    if (face != kLayoutFace && FirstInstalledFace(std::array{GetParam()}).empty())
        GTEST_SKIP() << face << " is not installed";

    TForm1 form(nullptr);
    form.AfterConstruction();
    form.Font.SetName(face);
    form.FontChanged();
    // One frame: the Stop queued here is dispatched by the first frame's
    // event processing.
    QMetaObject::invokeMethod(
        qApp, [&] { form.Button2Click(form.Button2); }, Qt::QueuedConnection);
    form.Button1Click(form.Button1);

    const QImage& surface = form.Surface();
    const QRgb background = surface.pixel(0, 0);
    for (int i = 0; i < 15; ++i) {
        const int top = 75 + 20 * i;  // 5 rows above the tick
        int ink = 0;
        int inkNearTick = 0;
        for (int y = top; y < top + 13; ++y)
            for (int x = 0; x < kLongTickLeft; ++x)
                if (surface.pixel(x, y) != background)
                    ++(x >= kLongTickLeft - kClearance ? inkNearTick : ink);
        EXPECT_GT(ink, 10) << "label " << i;
        EXPECT_EQ(inkNearTick, 0) << "label " << i << " within " << kClearance
                                  << " columns of its tick";
    }
}

INSTANTIATE_TEST_SUITE_P(Faces, AxisLabels,
    testing::Values(kLayoutFace, kSansSerifFaces[0], kSansSerifFaces[1], kSansSerifFaces[2],
        kSansSerifFaces[3]),
    [](const testing::TestParamInfo<const char*>& param) {
        std::string name;
        for (const char* c = param.param; *c; ++c)
            if (std::isalnum(static_cast<unsigned char>(*c)))
                name += *c;
        return name;
    });

}  // namespace
