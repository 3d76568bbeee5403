// What the windows paint, checked on their off-screen pictures: the banner's
// three colours and its text, the disclaimer's frame, text and buttons at two
// client sizes, the do-not-touch popup over the primary screen.
#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QGuiApplication>
#include <QScreen>

#include "gui/GuiBanner.h"
#include "gui/GuiDisclaimer.h"
#include "gui/GuiDontTouchWarning.h"
#include "gui/GuiFonts.h"
#include "tests/gui/ImageChecks.h"
#include "updater/workflow/DisclaimerLayout.h"
#include "updater/workflow/DisclaimerText.h"

namespace overta::gui {
namespace {

using test::PixelsOf;

// The blue case's banner text ends in "\r\n" while the expected text does not, so the width check
// below only passes if the line break adds no drawn width and the height check only if it adds no
// second line.
TEST(BannerTest, EachStateFillsItsColourWithItsWhiteTextCentredOnOneLine) {
    const struct {
        const char* name;
        page::Banner banner;
        QColor fill;
        QString text;
    } cases[] = {
        {"blue", {page::BannerColour::Blue, "Device installed.\r\n"}, QColor(0, 0, 255), "Device installed."},
        {"green", {page::BannerColour::Green, "Verify Pass!"}, QColor(0, 128, 0), "Verify Pass!"},
        {"red", {page::BannerColour::Red, "Verify Fail!"}, QColor(255, 0, 0), "Verify Fail!"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        // A new banner with no parent is built for each case, so no earlier colour or cached
        // picture carries over into the next.
        GuiBanner banner(nullptr);
        banner.resize(451, 55);
        banner.Show(c.banner);
        const QImage& image = banner.Image();
        test::SavePicture(image, std::string("banner-") + c.name);
        ASSERT_EQ(image.size(), QSize(451, 55));
        // For a 451 x 55 banner the corners are (0,0), (450,0), (0,54) and (450,54); the fifth
        // point, on the middle row 27 but left of the text, shows the fill also surrounds the
        // text.
        for (const QPoint at : {QPoint(0, 0), QPoint(450, 0), QPoint(0, 54), QPoint(450, 54), QPoint(20, 27)})
            EXPECT_EQ(image.pixelColor(at), c.fill) << at.x() << "," << at.y();
        // The text: white, as wide as the banner font measures it, centred
        // both ways, one line high.
        const QRect text = PixelsOf(image, Qt::white, {}, 60);
        ASSERT_FALSE(text.isEmpty());
        const QFontMetrics metrics(BannerFont());
        EXPECT_NEAR(text.width(), metrics.horizontalAdvance(c.text), 4);
        EXPECT_LE(text.height(), metrics.height());
        // The left margin is text.left() and the right margin is 451 - 1 - text.right(); for ink
        // from x 150 to 300 both margins are 150, so the text is centred within 3 pixels.
        EXPECT_NEAR(text.left(), 451 - 1 - text.right(), 3);
        // The text's middle row may stray from row 27, the banner's middle, by at most half a line
        // height.
        EXPECT_NEAR(text.center().y(), 27, metrics.height() / 2);
    }
}

TEST(BannerTest, TheBannerFontIsBoldArialTwentyPixelsHigh) {
    const QFont font = BannerFont();
    const QFontMetrics metrics(font);
    EXPECT_EQ(font.weight(), QFont::Bold);
    // QFontInfo reports the family the font actually resolved to, not the one requested.
    EXPECT_EQ(QFontInfo(font).family().toStdString(), "Liberation Sans");  // Arial's metrics
    // Ascent plus descent must be 18 to 20 pixels, so the font is sized to about twenty pixels in
    // all.
    EXPECT_LE(metrics.ascent() + metrics.descent(), 20);
    EXPECT_GE(metrics.ascent() + metrics.descent(), 18);
}

// Renders() counts the banner's drawings: ten Shows of the same colour and text add none, and a
// changed text adds exactly one.
TEST(BannerTest, AnUnchangedBannerIsNotDrawnAgain) {
    GuiBanner banner(nullptr);
    banner.resize(300, 40);
    banner.Show({page::BannerColour::Blue, "Erase Finish!"});
    const int renders = banner.Renders();
    for (int i = 0; i < 10; ++i) banner.Show({page::BannerColour::Blue, "Erase Finish!"});
    EXPECT_EQ(banner.Renders(), renders);
    banner.Show({page::BannerColour::Blue, "Download Finish!"});
    EXPECT_EQ(banner.Renders(), renders + 1);
}

TEST(DisclaimerPaintTest, FrameTextAndButtonsFollowTheClientSize) {
    // One tall and one wide client size, so the layout's dependence on both dimensions is
    // exercised.
    for (const QSize client : {QSize(584, 511), QSize(900, 300)}) {
        SCOPED_TRACE(std::to_string(client.width()) + "x" + std::to_string(client.height()));
        const auto layout = workflow::ComputeDisclaimerLayout(client.width(), client.height());
        const QImage image = PaintDisclaimer(workflow::kDisclaimerText, layout, client.width(), client.height(), true);
        test::SavePicture(image, "disclaimer-" + std::to_string(client.width()));
        // Each button: its outer and inner outlines black, white between them,
        // its label black and centred inside.
        for (const auto& [area, outer, label] : {std::tuple{layout.accept, layout.acceptOuter, QString("Accept")},
                                                 std::tuple{layout.deny, layout.denyOuter, QString("Deny")}}) {
            const int midY = (area.top + area.bottom) / 2;
            EXPECT_EQ(image.pixelColor(outer.left, midY), QColor(Qt::black));
            EXPECT_EQ(image.pixelColor(area.left, midY), QColor(Qt::black));
            // The pixel just left of the inner outline is white, which is the gap between the two
            // outlines.
            EXPECT_EQ(image.pixelColor(area.left - 1, midY), QColor(Qt::white));
            // The inner outline's right edge is checked at area.right - 1, so area.right lies one
            // pixel past it.
            EXPECT_EQ(image.pixelColor(area.right - 1, midY), QColor(Qt::black));
            EXPECT_EQ(image.pixelColor((area.left + area.right) / 2, area.top), QColor(Qt::black));
            // This excludes the outline pixels: an area from x 100 to 200 gives x 101 through 197,
            // so only the label's black is found.
            const QRect inside(area.left + 1, area.top + 1, area.right - area.left - 3, area.bottom - area.top - 3);
            const QRect ink = PixelsOf(image, Qt::black, inside, 90);
            ASSERT_FALSE(ink.isEmpty()) << label.toStdString();
            EXPECT_NEAR(ink.center().x(), (area.left + area.right) / 2, 3) << label.toStdString();
            EXPECT_NEAR(ink.center().y(), midY, 4) << label.toStdString();
        }
        // The frame's outline, 3 pixels outside the text area above and below.
        EXPECT_EQ(image.pixelColor((layout.frame.left + layout.frame.right) / 2, layout.frame.top), QColor(Qt::black));
        EXPECT_EQ(image.pixelColor(layout.frame.left, (layout.frame.top + layout.frame.bottom) / 2),
                  QColor(Qt::black));
        // The text: red, only inside the text area, starting at its top with
        // the heading centred on the first line.
        const QRect textArea(layout.text.left, layout.text.top, layout.text.right - layout.text.left,
                             layout.text.bottom - layout.text.top);
        // Red is searched over the whole image and must then fit inside the text area, which
        // proves no red lies outside it.
        const QRect red = PixelsOf(image, QColor(255, 0, 0), {}, 80);
        ASSERT_FALSE(red.isEmpty());
        EXPECT_TRUE(textArea.contains(red)) << red.x() << "," << red.y() << " " << red.width() << "x" << red.height();
        // The heading is measured in bold 16-point Arial and looked for only in a band one line
        // high at the top of the text area.
        const QFontMetrics metrics(LogicalFont("Arial", 16, 700));
        const QRect heading = PixelsOf(image, QColor(255, 0, 0),
                                       QRect(textArea.left(), textArea.top(), textArea.width(), metrics.height()), 80);
        ASSERT_FALSE(heading.isEmpty());
        EXPECT_NEAR(heading.center().x(), textArea.center().x(), 3);
        EXPECT_NEAR(heading.width(), metrics.horizontalAdvance("Declaration and Disclaimer"), 4);
    }
}

TEST(DontTouchPopupTest, CoversThePrimaryScreenInItsColourWithTheTextCentred) {
    GuiDontTouchWarning warning;
    warning.Show(suite::kDontTouchText);
    DontTouchPopup* popup = warning.Popup();
    ASSERT_NE(popup, nullptr);
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    // The 1280 x 1024 size is required only on the offscreen platform, whose screen the tests fix;
    // a real screen may be any size.
    if (QGuiApplication::platformName() == "offscreen") {
        EXPECT_EQ(screen, QRect(0, 0, 1280, 1024));  // the tests' screen
    }
    EXPECT_EQ(popup->geometry(), screen);
    EXPECT_TRUE(popup->isVisible());
    EXPECT_TRUE(popup->windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_EQ(popup->Paints(), 1);
    const QImage picture = popup->grab().toImage().convertToFormat(QImage::Format_RGB32);
    test::SavePicture(picture, "dont-touch");
    ASSERT_EQ(picture.size(), screen.size());
    const QColor background(56, 191, 199);
    EXPECT_EQ(picture.pixelColor(0, 0), background);
    // The background is checked at two opposite corners, so the fill reaches the screen's edges.
    EXPECT_EQ(picture.pixelColor(screen.width() - 1, screen.height() - 1), background);
    const QRect text = PixelsOf(picture, QColor(255, 60, 60), {}, 10);
    ASSERT_FALSE(text.isEmpty());
    const QFontMetrics metrics(LogicalFont("Arial", 60, 400));
    // The width is compared with the tight bounding rectangle, because PixelsOf finds the inked
    // pixels and not the advance.
    EXPECT_NEAR(text.width(), metrics.tightBoundingRect("Don't Touch Screen!").width(), 3);
    EXPECT_NEAR(text.center().x(), screen.width() / 2, 3);
    EXPECT_NEAR(text.center().y(), screen.height() / 2, metrics.height() / 2);
    // After Hide the popup must be invisible and its paint count unchanged.
    warning.Hide();
    EXPECT_FALSE(popup->isVisible());
    EXPECT_EQ(popup->Paints(), 1);  // painted once, not again when shown or hidden
}

}  // namespace
}  // namespace overta::gui
